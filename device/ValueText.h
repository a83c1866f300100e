#pragma once
// Copy rules shared by the value readers.
#include <cstdint>

#include "device/AppleContract.h"

namespace device {

// Copies min(length, size) bytes into buffer and terminates them when length < size.
void MdCopyBytes(const uint8_t* bytes, int length, char* buffer, int size);
// The string rule of MdCopyValueText, for values and for the device identifier.
int MdCopyStringText(CFStringRef text, char* buffer, int size);

} // namespace device
