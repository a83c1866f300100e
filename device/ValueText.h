#pragma once
// Device values as text and the device identifier. Every read expects the caller to hold a
// session (MdSession).
#include <cstdint>

#include "device/contract/AppleContract.h"

namespace device {

// Reads one value (domain may be null) into buffer (may be null, then size is ignored). Returns
// -1 with 60003 when the device has no such value; otherwise, by the value's type:
//  - string of n UTF-16 units: when 3n < size, the UTF-8 text, terminated, and its byte length;
//    else length + 1, with at most size bytes copied (a text that fills the buffer is left
//    without a terminator);
//  - data of L bytes: min(L, size) bytes, terminated when L < size; returns L + 1;
//  - dictionary or array: its XML property list, copied like data; returns the XML length;
//  - number: "%f" of its value; boolean: "1" or "0"; copied with the terminator within size
//    bytes; returns text length + 1;
//  - any other type: -1, nothing copied.
int MdCopyValueText(AMDeviceRef device, const char* domain, const char* key, char* buffer,
                    int size);
// The same read for callers that keep a C string: reads at most size - 1 bytes and always
// terminates the buffer (size must be at least 1), so a text cut at the buffer's end can never be
// read past it. Returns what MdCopyValueText returned.
int MdCopyValueString(AMDeviceRef device, const char* domain, const char* key, char* buffer,
                      int size);
// The device identifier, with the conventions of a string value.
int MdGetDeviceId(AMDeviceRef device, char* buffer, int size);

// The copy rules the readers above share.
// Copies min(length, size) bytes into buffer and terminates them when length < size.
void MdCopyBytes(const uint8_t* bytes, int length, char* buffer, int size);
// The string rule of MdCopyValueText, for values and for the device identifier.
int MdCopyStringText(CFStringRef text, char* buffer, int size);

} // namespace device
