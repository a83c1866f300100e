/*
 * Keeps a list of connected devices, a map from identifier to handle, and one current device, all
 * in step with the device layer's notifications. A static listener forwards arrivals and removals
 * to the registered watcher. An arrival reads the device's record, lists the handle, maps the
 * identifier and may make the device current. A removal drops the handle and its mapping and, when
 * the current device left, promotes the oldest remaining one. Derived classes follow changes
 * through virtual hooks run under the device lock.
 */
#include "app/DeviceWatcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "device/Device.h"
#include "log/Log.h"

namespace app {

namespace {
// Written once by the starting thread before the subscription, read by the device layer's
// thread: an atomic pointer suffices, and the watcher it names is never destroyed.
std::atomic<DeviceWatcher*> gTarget{nullptr};
} // namespace

unsigned HandleText(DeviceHandle handle) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle));
}

void DeviceWatcher::BecomeNotificationTarget() {
    gTarget.store(this);
}

// Notifications that come before BecomeNotificationTarget are dropped.
void DeviceWatcher::OnDeviceNotification(DeviceHandle handle, int event) {
    DeviceWatcher* watcher = gTarget.load();
    if (!watcher)
        return;
    if (event == 1)
        watcher->DeviceArrived(handle);
    else if (event == 0)
        watcher->DeviceRemoved(handle);
}

bool DeviceWatcher::Lookup(const std::string& udid, DeviceHandle* handle, DeviceRecord* record) {
    // The device I/O of ReadDeviceRecord runs under the device lock, so arrivals and removals wait
    // for it.
    WorkflowLockGuard guard(deviceLock_);
    auto it = udidMap_.find(udid);
    DeviceHandle found = it == udidMap_.end() ? nullptr : it->second;
    *handle = found;
    if (!found)
        return false;
    return ReadDeviceRecord(found, record);
}

bool DeviceWatcher::ReadDeviceRecord(DeviceHandle handle, DeviceRecord* record) {
    std::memset(record, 0, sizeof *record);
    {
        device::MdSession session(handle);
        if (!session.ok()) {
            bool locked = session.error() == device::kMdErrorPasscode;
            if (locked) {
                record->pairingLocked = 1;
                // passcodeSet is set only when the passcode check itself fails with the passcode
                // error.
                if (device::MdCheckPasscode(handle) != 0 &&
                    device::MdLastError() == device::kMdErrorPasscode)
                    record->passcodeSet = 1;
                logging::Log("Version Lock");
            }
            // Any refused connection still names the device, so it is never served under an
            // empty id.
            device::MdGetDeviceId(handle, record->udid, kDeviceTextSize);
            record->udid[kDeviceTextSize - 1] = 0;
            return locked;
        }
        device::MdDiskUsage usage;
        device::MdGetDiskUsage(handle, &usage); // read as the device expects; values not kept
        device::MdCopyValueString(handle, nullptr, "DeviceName", record->name, kDeviceTextSize);
        device::MdCopyValueString(handle, nullptr, "DeviceClass", record->kind, kDeviceTextSize);
        device::MdCopyValueString(handle, nullptr, "UniqueDeviceID", record->udid, kDeviceTextSize);
        device::MdCopyValueString(handle, nullptr, "WiFiAddress", record->wifiAddress,
                                  kDeviceTextSize);
        device::MdCopyValueString(handle, nullptr, "ProductVersion", record->versionText,
                                  kDeviceTextSize);
        // When UniqueDeviceID reads empty, the identifier from MdGetDeviceId fills in.
        if (record->udid[0] == 0) {
            device::MdGetDeviceId(handle, record->udid, kDeviceTextSize);
            record->udid[kDeviceTextSize - 1] = 0;
        }
        record->version = device::MdGetProductVersion(handle);
    } // the session ends before the passcode and afc2 probes, which open their own
    if (device::MdCheckPasscode(handle) != 0 && device::MdLastError() == device::kMdErrorPasscode)
        record->passcodeSet = 1;
    record->jailbroken = device::MdIsAfc2Available(handle);
    logging::Log("Version %d", record->version);
    return true;
}

void DeviceWatcher::OnInsertDevice(DeviceHandle, const DeviceRecord&) {}
void DeviceWatcher::OnCurrentDeviceChanged(DeviceHandle, const DeviceRecord&) {}
void DeviceWatcher::OnRemoveDevice(DeviceHandle, const std::string&) {}
bool DeviceWatcher::AcceptDevice(DeviceHandle, int) {
    return true;
}

void DeviceWatcher::DeviceArrived(DeviceHandle handle) {
    logging::Log("AMDEVICE_CONNECT %X First", HandleText(handle));
    if (!AcceptDevice(handle, 1)) {
        logging::Log("OnInsertWIFIDevice Ret false");
        return;
    }
    DeviceRecord record;
    // The record is read before the lock is taken, so a slow device does not hold up Lookup and
    // the accessors.
    ReadDeviceRecord(handle, &record); // a locked or unreadable device is still listed
    logging::Log("AMDEVICE_CONNECT %X", HandleText(handle));
    WorkflowLockGuard guard(deviceLock_);
    // A handle reported twice is still listed only once.
    if (std::find(devices_.begin(), devices_.end(), handle) == devices_.end())
        devices_.push_back(handle);
    // A device read without an identifier is listed but never mapped, so IsMapped and Lookup
    // cannot reach it.
    if (record.udid[0] != 0) {
        // A device that comes back under a new handle replaces its stale entry.
        std::erase_if(udidMap_, [handle](const auto& entry) { return entry.second == handle; });
        udidMap_[record.udid] = handle;
    }
    logging::Log("OnInsertDevice %s", record.udid);
    OnInsertDevice(handle, record);
    // Only the first device to arrive, or one arriving when none is current, becomes current;
    // later arrivals leave it unchanged.
    if (!currentDevice_) {
        currentDevice_ = handle;
        currentRecord_ = record;
        OnCurrentDeviceChanged(handle, record);
    }
}

void DeviceWatcher::DeviceRemoved(DeviceHandle handle) {
    logging::Log("AMDEVICE_DISCONNECT %X", HandleText(handle));
    WorkflowLockGuard guard(deviceLock_);
    if (currentDevice_ == handle)
        currentDevice_ = nullptr;
    // An unlisted handle changes nothing beyond clearing currentDevice_ when it matches.
    auto listed = std::find(devices_.begin(), devices_.end(), handle);
    if (listed != devices_.end()) {
        devices_.erase(listed);
        auto mapped = std::find_if(udidMap_.begin(), udidMap_.end(),
                                   [handle](const auto& entry) { return entry.second == handle; });
        if (mapped != udidMap_.end()) {
            std::string udid = mapped->first;
            udidMap_.erase(mapped);
            logging::Log("OnRemoveDevice %s", udid.c_str());
            OnRemoveDevice(handle, udid);
        }
    }
    // The oldest remaining device becomes current with a record read under the lock.
    // OnInsertDevice runs for it again before OnCurrentDeviceChanged.
    if (!devices_.empty() && !currentDevice_) {
        currentDevice_ = devices_.front();
        ReadDeviceRecord(currentDevice_, &currentRecord_);
        logging::Log("OnInsertDevice %s", currentRecord_.udid);
        OnInsertDevice(currentDevice_, currentRecord_);
        OnCurrentDeviceChanged(currentDevice_, currentRecord_);
    }
}

// Each accessor locks for a single read, so consecutive calls may see different states.
DeviceHandle DeviceWatcher::CurrentDevice() {
    WorkflowLockGuard guard(deviceLock_);
    return currentDevice_;
}

DeviceRecord DeviceWatcher::CurrentRecord() {
    WorkflowLockGuard guard(deviceLock_);
    return currentRecord_;
}

bool DeviceWatcher::IsMapped(const std::string& udid) {
    WorkflowLockGuard guard(deviceLock_);
    return udidMap_.count(udid) != 0;
}

size_t DeviceWatcher::DeviceCount() {
    WorkflowLockGuard guard(deviceLock_);
    return devices_.size();
}

} // namespace app
