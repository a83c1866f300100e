#pragma once
// Turns the device layer's arrival and removal notifications into a list of connected devices, a
// map from device identifier (UDID) to handle, and one current device with its record.
//
// Threads: the notification callbacks run on the device layer's thread; Lookup and the checks of
// derived classes run on workflow threads. All state below is guarded by the device lock.
#include <atomic>
#include <list>
#include <map>
#include <string>

#include "app/DeviceRecord.h"
#include "app/WorkflowLock.h"
#include "device/contract/AppleContract.h"

namespace app {

using DeviceHandle = device::AMDeviceRef;

class DeviceWatcher {
public:
    virtual ~DeviceWatcher() = default;

    // Virtual operations in their slot order.
    // 0: the handle mapped to udid and a fresh record of it; false when unmapped or unreadable.
    virtual bool Lookup(const std::string& udid, DeviceHandle* handle, DeviceRecord* record);
    // 1: zero-fills and reads the record. A passcode-locked device gives only its identifier and
    // the two lock flags (true); another connection failure gives the identifier and false.
    virtual bool ReadDeviceRecord(DeviceHandle handle, DeviceRecord* record);
    // 2-4: called with the device lock held.
    virtual void OnInsertDevice(DeviceHandle handle, const DeviceRecord& record);
    virtual void OnCurrentDeviceChanged(DeviceHandle handle, const DeviceRecord& record);
    virtual void OnRemoveDevice(DeviceHandle handle, const std::string& udid);
    // 5: whether an arriving device is taken at all.
    virtual bool AcceptDevice(DeviceHandle handle, int kind);

    // The device layer's listener: (handle, 1) arrived, (handle, 0) removed, others ignored. It
    // reaches the watcher made current by BecomeNotificationTarget.
    static void OnDeviceNotification(DeviceHandle handle, int event);
    // Routes notifications to this watcher. The watcher must outlive the device layer's thread,
    // which is never stopped: the program's watcher is never destroyed.
    void BecomeNotificationTarget();

    // Copies of the state, for the workflow and for tests.
    DeviceHandle CurrentDevice();
    DeviceRecord CurrentRecord();
    bool IsMapped(const std::string& udid);
    size_t DeviceCount();

protected:
    void DeviceArrived(DeviceHandle handle);
    void DeviceRemoved(DeviceHandle handle);

    // The device lock: guards everything below.
    WorkflowLock deviceLock_;
    std::list<DeviceHandle> devices_;             // arrival order
    std::map<std::string, DeviceHandle> udidMap_; // UDID -> handle, keys unique
    DeviceHandle currentDevice_ = nullptr;        // none
    DeviceRecord currentRecord_{};
};

// Handles print as their low 32 bits ("%X").
unsigned HandleText(DeviceHandle handle);

} // namespace app
