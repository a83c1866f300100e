#pragma once
// Reference-counted device sessions: the first MdConnect of a device opens Apple's connection,
// pairing and session, the matching last MdDisconnect closes them; and whether a device is still
// attached.
#include <cstdint>

#include "device/contract/AppleContract.h"

namespace device {

// 0, or -1 with the last error: 0xE800000B for an unknown device, else Apple's code.
int MdConnect(AMDeviceRef device);
int MdDisconnect(AMDeviceRef device);
// 1 while the device is attached, 0 when it is unknown or being removed.
int MdIsDevicePresent(AMDeviceRef device);

// Holds one session for a scope: connects in the constructor and, when that worked, disconnects
// in the destructor. The disconnect leaves the calling thread's last error as it found it, so the
// reason of a failed read inside the scope is still there after the scope ends.
//
//   MdSession session(device);
//   if (!session.ok())
//       return -1;               // the last error is the connect's
//   ... reads that expect a session ...
class MdSession {
public:
    explicit MdSession(AMDeviceRef device);
    ~MdSession();
    MdSession(const MdSession&) = delete;
    MdSession& operator=(const MdSession&) = delete;

    bool ok() const { return connected_; }
    // The connect's last error when it failed, else 0.
    uint32_t error() const { return error_; }

private:
    AMDeviceRef device_ = nullptr;
    bool connected_ = false;
    uint32_t error_ = 0;
};

} // namespace device
