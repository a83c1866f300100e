#pragma once
// The one process-wide table of Apple entry points. Every other operation of the device layer
// reaches Apple only through it. Written by MdBindEntryPoints on the thread that starts the
// layer, read-only afterwards.
#include "device/EntryNames.h"

namespace device {

struct MdEntryTable {
    // Module handles, in the order the libraries are loaded; null until loaded.
    void* airTrafficHost = nullptr;
    void* mobileDevice = nullptr;
    void* iTunesMobileDevice = nullptr;
    void* coreFoundation = nullptr;

#define MD_ENTRY_SLOT(name, type, kind) type name = nullptr;
    MD_AIR_TRAFFIC_HOST_ENTRIES(MD_ENTRY_SLOT)
    MD_MOBILE_DEVICE_ENTRIES(MD_ENTRY_SLOT)
    MD_ITUNES_MOBILE_DEVICE_ENTRIES(MD_ENTRY_SLOT)
    MD_CORE_FOUNDATION_ENTRIES(MD_ENTRY_SLOT)
#undef MD_ENTRY_SLOT
};

// The table itself.
MdEntryTable& MdEntries();

} // namespace device
