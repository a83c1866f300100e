#pragma once
// Whether the device is locked by a passcode.
#include <cstdint>

#include "device/contract/AppleContract.h"

namespace device {

// Opens its own session. 0 without a passcode; -1 with 0xE800001A with one; -1 with another code
// when the state cannot be read.
int MdCheckPasscode(AMDeviceRef device);

} // namespace device
