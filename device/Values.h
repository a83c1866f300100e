#pragma once
// Device values as text, the identifier, the iOS version as one number, disk usage and the
// passcode state. All but MdCheckPasscode expect the caller to hold a session (MdConnect).
#include <cstdint>

#include "device/AppleContract.h"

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

// "6.1.3" -> 0x060103; missing fields count as 0; an empty text gives 0.
uint32_t MdPackVersion(const char* text);
// The packed "ProductVersion", or -1.
int MdGetProductVersion(AMDeviceRef device);

struct MdDiskUsage {
    uint64_t totalCapacity = 0;
    uint64_t available = 0;
    uint64_t applications = 0; // 0 when the device does not report it
};
// 0, or -1 with 60003 (the output untouched) when capacity or free space is missing.
int MdGetDiskUsage(AMDeviceRef device, MdDiskUsage* usage);

// Opens its own session. 0 without a passcode; -1 with 0xE800001A with one; -1 with another code
// when the state cannot be read.
int MdCheckPasscode(AMDeviceRef device);

} // namespace device
