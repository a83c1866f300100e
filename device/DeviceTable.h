#pragma once
// The layer's record of attached devices and of the listeners to tell about them.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "device/Subscribe.h"

namespace device {

struct MdDeviceEntry {
    int32_t sessionCount = 0; // open MdConnect calls not yet matched by MdDisconnect
    uint32_t flags = 1;       // 1 attached, 0 detached and about to be removed
};

struct MdDeviceTable {
    // Guards entries. Held across the Apple connect, pair and session calls, so sessions of
    // different devices open one at a time; never held while listeners run.
    std::mutex lock;
    std::map<uintptr_t, MdDeviceEntry> entries;
    // Written by the starting thread, read by Apple's notification thread: each slot is atomic,
    // filled once and never emptied.
    std::atomic<MdDeviceListener> listeners[kMdListenerSlots] = {};
};

MdDeviceTable& MdDevices();

// Apple's notification thread enters the layer here.
void MdOnDeviceNotification(AMDeviceNotificationInfo* info, void* cookie);

inline uintptr_t MdDeviceKey(AMDeviceRef device) {
    return reinterpret_cast<uintptr_t>(device);
}

} // namespace device
