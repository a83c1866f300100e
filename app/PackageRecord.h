#pragma once
// One package of the catalogue and its entry per kind of device, as fixed-size records that
// are copied whole between threads, and the news items that come with the catalogue.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace app {

// Texts of the records hold at most this many bytes before their terminating zero.
constexpr size_t kRecordTextBytes = 1024;
// Unsupported iOS versions kept per entry; readers stop at the first 0.
constexpr size_t kNonSupportSlots = 256;
// Device entries of a package, in this order.
enum DeviceSlot : int { kSlotAll = 0, kSlotIphone, kSlotIpad, kSlotIpod, kSlotEnt, kDeviceSlots };

struct DeviceEntry {
    char url[kRecordTextBytes + 1] = {};
    char md5[kRecordTextBytes + 1] = {};
    char pack[kRecordTextBytes + 1] = {};     // file key of "dlurl", and the downloaded file's name
    char version[kRecordTextBytes + 1] = {};  // compared with the version installed on the device
    char testpath[kRecordTextBytes + 1] = {}; // bundle folder of the installed application
    int32_t nonsupport[kNonSupportSlots] = {};
    int32_t installmodel = 0;
};

struct PackageRecord {
    char name[kRecordTextBytes + 1] = {};
    char title[kRecordTextBytes + 1] = {};
    char info[kRecordTextBytes + 1] = {};
    DeviceEntry entries[kDeviceSlots]; // indexed by DeviceSlot
};

struct NewsItem {
    char name[kRecordTextBytes + 1] = {};
    char text[kRecordTextBytes + 1] = {};
};

// Copies `text` into a record field, cut to kRecordTextBytes, always zero-terminated.
void CopyRecordText(char (&field)[kRecordTextBytes + 1], std::string_view text);

// The slot of a device kind name ("all", "iphone", "ipad", "ipod", "ent"; exact, lower case);
// -1 for any other name.
int DeviceSlotOfName(std::string_view name);

// The entry to use for a device of `kind` (lower case): the kind's own entry when it names a
// pack (any other kind selects "all"), else the "all" entry, else the "ent" entry unless the
// kind is "ipad"; nullptr when none of them names a pack.
const DeviceEntry* FindDeviceEntry(const PackageRecord& record, std::string_view kind);

} // namespace app
