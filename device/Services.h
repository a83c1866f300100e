#pragma once
// Device services: a plain one gives a socket, a secure one a service connection that the file
// service runs on. Each start opens and closes its own session.
#include "device/contract/AppleContract.h"

namespace device {

// The socket, or -1 with Apple's code (or the session's) as last error.
MdSocket MdStartService(AMDeviceRef device, const char* name);
// The connection, or null with the last error set.
AMDServiceConnectionRef MdStartSecureService(AMDeviceRef device, const char* name);
// Invalidates and releases the connection; null is ignored. Returns 0.
int MdCloseService(AMDServiceConnectionRef connection);
// 0, or -1 with the socket error as last error.
int MdCloseSocket(MdSocket socket);
// 1 when the plain service "com.apple.afc2" can be started (its socket is closed at once), else 0.
int MdIsAfc2Available(AMDeviceRef device);

} // namespace device
