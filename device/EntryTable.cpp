#include "device/EntryTable.h"

namespace device {

MdEntryTable& MdEntries() {
    // Filled once by the binding before any other thread reads it; never destroyed, so entries
    // stay callable from Apple's notification thread while the process exits.
    static MdEntryTable* table = new MdEntryTable;
    return *table;
}

} // namespace device
