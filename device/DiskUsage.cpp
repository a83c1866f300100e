#include "device/DiskUsage.h"

#include "device/CFHolder.h"
#include "device/Errors.h"
#include "device/ValueText.h"
#include "platform/LastError.h"

namespace device {

namespace {
constexpr const char* kDiskUsageDomain = "com.apple.disk_usage";

// The value as a 64-bit number, or nothing when the device does not give one.
bool CopyCount(AMDeviceRef device, const char* key, uint64_t* count) {
    MdEntryTable& cf = MdEntries();
    CFHolder domain(MdCreateString(kDiskUsageDomain));
    CFHolder name(MdCreateString(key));
    CFHolder value(cf.AMDeviceCopyValue(device, domain.get(), name.get()));
    if (!value || cf.CFGetTypeID(value.get()) != cf.CFNumberGetTypeID())
        return false;
    int64_t number = 0;
    cf.CFNumberGetValue(value.get(), kCFNumberSInt64Type, &number);
    if (count)
        *count = static_cast<uint64_t>(number);
    return true;
}
} // namespace

int MdGetDiskUsage(AMDeviceRef device, MdDiskUsage* usage) {
    uint64_t capacity = 0;
    uint64_t available = 0;
    if (!CopyCount(device, "TotalDataCapacity", &capacity) ||
        !CopyCount(device, "TotalDataAvailable", &available)) {
        platform::SetLastError(kMdErrorNoValue);
        return -1;
    }
    usage->totalCapacity = capacity;
    usage->available = available;
    usage->applications = 0;
    CopyCount(device, "CalculateDiskUsage", nullptr); // asked for, as the device expects; unused
    CopyCount(device, "MobileApplicationUsage", &usage->applications);
    return 0;
}

} // namespace device
