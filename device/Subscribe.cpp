/*
 * Brings up the device layer in three ordered steps, each stopping at its first failure with a
 * last-error code, then claims a free listener slot and registers MdOnDeviceNotification for
 * device arrival and removal.
 */
#include "device/Subscribe.h"

#include "device/Binding.h"
#include "device/DeviceTable.h"
#include "device/EntryTable.h"
#include "device/Errors.h"
#include "platform/LastError.h"

namespace device {

int MdSubscribe(MdDeviceListener listener) {
    if (MdPrepareEnvironment() != 0) {
        platform::SetLastError(kMdErrorLibraries);
        return -1;
    }
    if (int rc = MdEnsureDeviceService(); rc != 0) {
        platform::SetLastError(kMdErrorService);
        return rc;
    }
    if (MdBindEntryPoints() != 0) {
        platform::SetLastError(kMdErrorLibraries);
        return -1;
    }
    // slot stays -1 when all kMdListenerSlots entries are already taken; the notification
    // subscription below is made either way.
    int slot = -1;
    MdDeviceTable& table = MdDevices();
    for (int i = 0; i < kMdListenerSlots; ++i) {
        MdDeviceListener empty = nullptr;
        // compare_exchange keeps two subscribing threads from taking the same slot.
        if (table.listeners[i].compare_exchange_strong(empty, listener)) {
            slot = i;
            break;
        }
    }
    AMDeviceNotificationRef notification = nullptr;
    MdEntries().AMDeviceNotificationSubscribe(MdOnDeviceNotification, 0, 0, nullptr, &notification);
    return slot;
}

} // namespace device
