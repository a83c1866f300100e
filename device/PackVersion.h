#pragma once
// The iOS version as one number: major x 65536 + minor x 256 + patch.
#include <cstdint>

#include "device/contract/AppleContract.h"

namespace device {

// "6.1.3" -> 0x060103; missing fields count as 0; an empty text gives 0.
uint32_t MdPackVersion(const char* text);
// The packed "ProductVersion", or -1.
int MdGetProductVersion(AMDeviceRef device);

} // namespace device
