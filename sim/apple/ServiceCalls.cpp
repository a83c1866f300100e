// Device services. A plain service gives a socket whose far end is already closed (nothing in
// the simulation talks over it); a secure one gives a service connection whose socket the file
// service recognises.
#include <type_traits>

#include "platform/LocalSocket.h"
#include "sim/apple/SimErrors.h"
#include "sim/apple/World.h"

using namespace sim;
using device::AMDeviceRef;
using device::AMDServiceConnectionRef;

namespace {

// The device and the service, checked under the world's lock: 0 or the device's error.
int CheckService(World& world, AMDeviceRef handle, device::CFStringRef name, SimDevice** out,
                 std::string* service) {
    // The checks run in this order: the scenario's attached flag rather than AMDeviceConnect's
    // connected flag, then an open session, then a service name that is a string listed in the
    // scenario. Each failure has its own error.
    SimDevice* device = world.Lookup(handle);
    if (!device || !device->config.attached)
        return kErrorNotConnected;
    if (!device->session)
        return kErrorNoSession;
    auto* text = As<CFString>(name, kTypeString);
    if (!text || !device->config.services.count(text->utf8))
        return kErrorInvalidService;
    *out = device;
    *service = text->utf8;
    return 0;
}

// One end of a fresh socket pair (a real socket of the system, which the caller may close with
// the system's own call); the other end is closed.
platform::SocketHandle OpenSocket() {
    // The far end is closed at once, so a receive on the returned end sees the peer closed.
    platform::SocketHandle ends[2];
    if (!platform::OpenSocketPair(&ends[0], &ends[1]).ok())
        return platform::kNoSocket;
    platform::CloseSocket(ends[1]);
    return ends[0];
}

// Checks the device and the service and opens the service's socket: 0 or the device's error.
int OpenService(World& world, AMDeviceRef handle, device::CFStringRef name, SimDevice** device,
                std::string* service, platform::SocketHandle* fd) {
    if (int rc = CheckService(world, handle, name, device, service); rc != 0)
        return rc;
    *fd = OpenSocket();
    // Failing to create the socket pair is reported as kErrorNotConnected.
    return *fd == platform::kNoSocket ? kErrorNotConnected : 0;
}

} // namespace

// The socket is not registered in secureSockets, so AFCConnectionOpen refuses it. The final
// pointer argument is ignored.
SIM_EXPORT int AMDeviceStartService(AMDeviceRef handle, device::CFStringRef name,
                                    device::MdSocket* socket, void*) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = nullptr;
    std::string service;
    platform::SocketHandle fd = platform::kNoSocket;
    if (int rc = OpenService(world, handle, name, &device, &service, &fd); rc != 0)
        return rc;
    if (socket)
        *socket = static_cast<device::MdSocket>(fd); // the system's socket numbers fit
    else
        platform::CloseSocket(fd);
    return 0;
}

SIM_EXPORT int AMDeviceSecureStartService(AMDeviceRef handle, device::CFStringRef name, void*,
                                          AMDServiceConnectionRef* connection) {
    if (!connection)
        return kErrorInvalidArgument;
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = nullptr;
    std::string service;
    platform::SocketHandle fd = platform::kNoSocket;
    if (int rc = OpenService(world, handle, name, &device, &service, &fd); rc != 0)
        return rc;
    auto* opened = new ServiceConnection;
    opened->device = device;
    opened->service = service;
    opened->socket = fd;
    // Registering by socket number under the lock is what lets AFCConnectionOpen find the device
    // and service from the socket alone.
    world.secureSockets()[fd] = opened;
    *connection = opened;
    return 0;
}

SIM_EXPORT device::MdSocket AMDServiceConnectionGetSocket(AMDServiceConnectionRef connection) {
    auto* c = As<ServiceConnection>(connection, kTypeServiceConnection);
    // Gives -1 for anything that is not a service connection.
    return c ? static_cast<device::MdSocket>(c->socket) : -1;
}

SIM_EXPORT void* AMDServiceConnectionGetSecureIOContext(AMDServiceConnectionRef connection) {
    auto* c = As<ServiceConnection>(connection, kTypeServiceConnection);
    // Returns the address of the connection's secureContext field, not the value it holds.
    return c ? &c->secureContext : nullptr;
}

SIM_EXPORT long AMDServiceConnectionSend(AMDServiceConnectionRef connection, const void* bytes,
                                         size_t length) {
    auto* c = As<ServiceConnection>(connection, kTypeServiceConnection);
    if (!c || c->socket == platform::kNoSocket)
        return -1;
    platform::SocketResult sent =
        platform::SendAll(c->socket, std::string_view(static_cast<const char*>(bytes), length));
    // Success reports the whole length; any failure reports -1.
    return sent.ok() ? static_cast<long>(length) : -1;
}

SIM_EXPORT long AMDServiceConnectionReceive(AMDServiceConnectionRef connection, void* bytes,
                                            size_t length) {
    auto* c = As<ServiceConnection>(connection, kTypeServiceConnection);
    if (!c || c->socket == platform::kNoSocket)
        return -1;
    platform::SocketResult got =
        platform::ReceiveSome(c->socket, static_cast<char*>(bytes), length, -1);
    // The peer is closed from the start, so an orderly end of stream is reported as 0 bytes rather
    // than as an error.
    if (got.status == platform::SocketStatus::PeerClosed)
        return 0;
    return got.ok() ? static_cast<long>(got.bytes) : -1;
}

SIM_EXPORT void AMDServiceConnectionInvalidate(AMDServiceConnectionRef connection) {
    auto* c = As<ServiceConnection>(connection, kTypeServiceConnection);
    if (!c || c->socket == platform::kNoSocket)
        return;
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    // The socket is removed from the registry before it is closed, and the stored socket is then
    // cleared. A repeated call returns early, and Send and Receive give -1 afterwards. The
    // connection object itself is not released here.
    world.secureSockets().erase(c->socket);
    platform::CloseSocket(c->socket);
    c->socket = platform::kNoSocket;
}

// These asserts check each exported service signature against its function-pointer type in device
// at build time.
static_assert(std::is_same_v<decltype(&AMDeviceStartService), device::AMDeviceStartServiceFn>);
static_assert(
    std::is_same_v<decltype(&AMDeviceSecureStartService), device::AMDeviceSecureStartServiceFn>);
static_assert(std::is_same_v<decltype(&AMDServiceConnectionGetSocket),
                             device::AMDServiceConnectionGetSocketFn>);
static_assert(std::is_same_v<decltype(&AMDServiceConnectionGetSecureIOContext),
                             device::AMDServiceConnectionGetSecureIOContextFn>);
static_assert(
    std::is_same_v<decltype(&AMDServiceConnectionSend), device::AMDServiceConnectionSendFn>);
static_assert(
    std::is_same_v<decltype(&AMDServiceConnectionReceive), device::AMDServiceConnectionReceiveFn>);
static_assert(std::is_same_v<decltype(&AMDServiceConnectionInvalidate),
                             device::AMDServiceConnectionInvalidateFn>);
