#pragma once
// The disk usage the device reports. Expects the caller to hold a session (MdSession).
#include <cstdint>

#include "device/contract/AppleContract.h"

namespace device {

struct MdDiskUsage {
    uint64_t totalCapacity = 0;
    uint64_t available = 0;
    uint64_t applications = 0; // 0 when the device does not report it
};
// 0, or -1 with 60003 (the output untouched) when capacity or free space is missing.
int MdGetDiskUsage(AMDeviceRef device, MdDiskUsage* usage);

} // namespace device
