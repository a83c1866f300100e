#include "device/Session.h"

#include "device/DeviceTable.h"
#include "device/EntryTable.h"
#include "device/Errors.h"
#include "platform/LastError.h"

namespace device {

namespace {
// Opens Apple's connection, pairing and session; on failure nothing stays open.
uint32_t OpenSession(AMDeviceRef device) {
    MdEntryTable& apple = MdEntries();
    if (int rc = apple.AMDeviceConnect(device); rc != 0)
        return static_cast<uint32_t>(rc);
    apple.AMDeviceIsPaired(device);
    if (apple.AMDeviceValidatePairing(device) != 0) {
        if (int rc = apple.AMDevicePair(device); rc != 0) {
            apple.AMDeviceDisconnect(device);
            return static_cast<uint32_t>(rc);
        }
    }
    if (int rc = apple.AMDeviceStartSession(device); rc != 0) {
        apple.AMDeviceDisconnect(device);
        return static_cast<uint32_t>(rc);
    }
    return 0;
}
} // namespace

int MdConnect(AMDeviceRef device) {
    MdDeviceTable& table = MdDevices();
    uint32_t error = 0;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.entries.find(MdDeviceKey(device));
        if (it == table.entries.end())
            error = kMdErrorUnknownDevice;
        else if (it->second.sessionCount > 0)
            ++it->second.sessionCount;
        else if ((error = OpenSession(device)) == 0)
            ++it->second.sessionCount;
    }
    if (error != 0) {
        platform::SetLastError(error);
        return -1;
    }
    return 0;
}

int MdDisconnect(AMDeviceRef device) {
    MdDeviceTable& table = MdDevices();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.entries.find(MdDeviceKey(device));
    if (it == table.entries.end()) {
        platform::SetLastError(kMdErrorUnknownDevice);
        return -1;
    }
    if (it->second.sessionCount > 0 && --it->second.sessionCount < 1) {
        MdEntries().AMDeviceStopSession(device);
        MdEntries().AMDeviceDisconnect(device);
    }
    return 0;
}

int MdIsDevicePresent(AMDeviceRef device) {
    MdDeviceTable& table = MdDevices();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.entries.find(MdDeviceKey(device));
    return it == table.entries.end() ? 0 : static_cast<int>(it->second.flags);
}

MdSession::MdSession(AMDeviceRef device) : device_(device) {
    connected_ = MdConnect(device) == 0;
    if (!connected_)
        error_ = platform::GetLastError();
}

MdSession::~MdSession() {
    if (!connected_)
        return;
    uint32_t kept = platform::GetLastError();
    MdDisconnect(device_);
    platform::SetLastError(kept);
}

} // namespace device
