/*
 * Copies texts into the fixed-size record fields and picks the device entry of a package that
 * applies to a device kind, falling back from the kind's own slot to "all" and then to "ent".
 */
#include "app/PackageRecord.h"

#include <algorithm>
#include <cstring>

namespace app {

void CopyRecordText(char (&field)[kRecordTextBytes + 1], std::string_view text) {
    size_t count = std::min(text.size(), kRecordTextBytes);
    std::memcpy(field, text.data(), count);
    field[count] = '\0';
}

int DeviceSlotOfName(std::string_view name) {
    static constexpr std::string_view kNames[kDeviceSlots] = {"all", "iphone", "ipad", "ipod",
                                                              "ent"};
    for (int slot = 0; slot < kDeviceSlots; ++slot)
        if (kNames[slot] == name)
            return slot;
    return -1;
}

const DeviceEntry* FindDeviceEntry(const PackageRecord& record, std::string_view kind) {
    auto named = [&](int slot) { return record.entries[slot].pack[0] != '\0'; };
    int slot = DeviceSlotOfName(kind);
    if (slot < 0)
        slot = kSlotAll;
    if (named(slot))
        return &record.entries[slot];
    if (named(kSlotAll))
        return &record.entries[kSlotAll];
    // An iPad never falls back to the enterprise entry; for example, kind "ipod" with an empty own
    // pack and an empty "all" pack takes the "ent" entry when that one names a pack.
    if (kind == "ipad" || !named(kSlotEnt))
        return nullptr;
    return &record.entries[kSlotEnt];
}

} // namespace app
