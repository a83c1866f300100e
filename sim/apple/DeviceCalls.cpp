// Notifications, connection, pairing, sessions and values of the simulated devices.
#include <type_traits>

#include "platform/JsonRead.h"
#include "sim/apple/DeviceControl.h"
#include "sim/apple/JsonValue.h"
#include "sim/apple/SimErrors.h"
#include "sim/apple/World.h"

using namespace sim;
using device::AMDeviceRef;

namespace {

// Gives the UTF-8 text of a CFString, or an empty string when As gives null. A null domain in
// AMDeviceCopyValue therefore reads as the no-domain domain "".
std::string TextOf(device::CFStringRef text) {
    auto* string = As<CFString>(text, kTypeString);
    return string ? string->utf8 : std::string();
}

} // namespace

// Both uint32_t arguments are ignored. A null callback is refused before World is touched, and the
// cookie is handed to World::Subscribe with the callback.
SIM_EXPORT int AMDeviceNotificationSubscribe(device::AMDeviceNotificationCallback callback,
                                             uint32_t, uint32_t, void* cookie,
                                             device::AMDeviceNotificationRef* notification) {
    if (!callback)
        return kErrorInvalidArgument;
    int index = World::Get().Subscribe(callback, cookie);
    if (notification)
        *notification = reinterpret_cast<void*>(static_cast<uintptr_t>(index) + 1);
    return 0;
}

SIM_EXPORT int AMDeviceConnect(AMDeviceRef handle) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = world.Lookup(handle);
    // Connecting depends on the scenario's attached flag, not on any earlier call. A device that
    // is unplugged, or whose timeline plugs it in later, reports not connected until it is
    // attached.
    if (!device || !device->config.attached)
        return kErrorNotConnected;
    device->connected = true;
    return 0;
}

SIM_EXPORT int AMDeviceDisconnect(AMDeviceRef handle) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = world.Lookup(handle);
    if (!device)
        return kErrorNotConnected;
    // Clearing the session as well means AMDeviceStopSession then returns kErrorNoSession, and a
    // new session needs AMDeviceConnect first.
    device->connected = false;
    device->session = false;
    return 0;
}

// Returns 1 or 0 rather than an error code and needs no connection. An unknown handle reads as
// unpaired.
SIM_EXPORT int AMDeviceIsPaired(AMDeviceRef handle) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = world.Lookup(handle);
    return device && device->config.paired ? 1 : 0;
}

// Unlike AMDeviceIsPaired, this needs a connected device. An unknown or disconnected device gives
// kErrorNotConnected before pairing is looked at.
SIM_EXPORT int AMDeviceValidatePairing(AMDeviceRef handle) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = world.Lookup(handle);
    if (!device || !device->connected)
        return kErrorNotConnected;
    return device->config.paired ? 0 : kErrorInvalidPairing;
}

SIM_EXPORT int AMDevicePair(AMDeviceRef handle) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = world.Lookup(handle);
    // The checks run in order: connection, then lock, then pairable. So a locked device refuses
    // with kErrorPasscode even when it would accept pairing.
    if (!device || !device->connected)
        return kErrorNotConnected;
    if (device->config.locked)
        return kErrorPasscode; // trust can only be given on an unlocked screen
    if (!device->config.pairable)
        return kErrorUserDenied;
    // Pairing is written into the device's config, so later AMDeviceValidatePairing and
    // AMDeviceStartSession calls succeed for as long as the process runs. Pairing an already
    // paired device succeeds again.
    device->config.paired = true;
    return 0;
}

SIM_EXPORT int AMDeviceStartSession(AMDeviceRef handle) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = world.Lookup(handle);
    if (!device || !device->connected)
        return kErrorNotConnected;
    if (!device->config.paired)
        return kErrorInvalidPairing;
    // The session flag is what AMDeviceCopyValue and the service calls in ServiceCalls.cpp
    // require.
    device->session = true;
    return 0;
}

SIM_EXPORT int AMDeviceStopSession(AMDeviceRef handle) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = world.Lookup(handle);
    // Stopping does not check the connection; only a missing device or session is an error.
    if (!device || !device->session)
        return kErrorNoSession;
    device->session = false;
    return 0;
}

SIM_EXPORT device::CFTypeRef AMDeviceCopyValue(AMDeviceRef handle, device::CFStringRef domain,
                                               device::CFStringRef key) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = world.Lookup(handle);
    // A null key gives null at once. A null domain is allowed and reads as "".
    if (!device || !device->session || !key)
        return nullptr;
    std::string domainName = TextOf(domain);
    std::string keyName = TextOf(key);
    const Json::Value& values = platform::JsonMember(device->config.values, domainName);
    // A value given in the scenario wins. The isObject check also covers a domain that is absent
    // or not an object.
    if (values.isObject() && values.isMember(keyName))
        return ValueFromJson(values[keyName]);
    // Fallback: with no domain and key "PasswordProtected" absent from the scenario, the result is
    // a boolean that follows the current lock state, which the lock and unlock commands change.
    if (domainName.empty() && keyName == "PasswordProtected")
        return ValueFromJson(Json::Value(device->config.locked));
    return nullptr;
}

SIM_EXPORT device::CFStringRef AMDeviceCopyDeviceIdentifier(AMDeviceRef handle) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    SimDevice* device = world.Lookup(handle);
    // Needs no connection or session, only a known device whose scenario gave "udid" as a string.
    // Each call returns a new CFString.
    if (!device || !device->config.hasUdid)
        return nullptr;
    return new CFString(device->config.udid);
}

SIM_EXPORT int VigilSimControl(const char* command) {
    std::string reason;
    // The reason text is discarded. A null command gives -1 without reaching World::Control.
    return command && World::Get().Control(command, &reason) ? 0 : -1;
}

SIM_EXPORT int VigilSimPutFile(const char* handle, const char* service, const char* path,
                               const void* bytes, size_t length) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    // The device is found by its scenario name, not by an AMDeviceRef.
    SimDevice* device = handle ? world.FindByName(handle) : nullptr;
    if (!device || !service || !path || (length > 0 && !bytes))
        return -1;
    auto it = device->config.services.find(service);
    if (it == device->config.services.end())
        return -1;
    // operator[] adds the path when it is absent. The file is then reset, so a directory or link
    // entry becomes a regular file with default size and times. A length of 0 with null bytes
    // gives an empty file.
    SimFile& file = it->second.files[path];
    file = SimFile{};
    auto* begin = static_cast<const uint8_t*>(bytes);
    file.bytes.assign(begin, begin + length);
    return 0;
}

// These asserts tie each exported signature to the function-pointer type in device, so any drift
// fails the build rather than the binding at run time.
static_assert(std::is_same_v<decltype(&AMDeviceNotificationSubscribe),
                             device::AMDeviceNotificationSubscribeFn>);
static_assert(std::is_same_v<decltype(&AMDeviceConnect), device::AMDeviceCallFn>);
static_assert(std::is_same_v<decltype(&AMDeviceDisconnect), device::AMDeviceCallFn>);
static_assert(std::is_same_v<decltype(&AMDeviceIsPaired), device::AMDeviceCallFn>);
static_assert(std::is_same_v<decltype(&AMDeviceValidatePairing), device::AMDeviceCallFn>);
static_assert(std::is_same_v<decltype(&AMDevicePair), device::AMDeviceCallFn>);
static_assert(std::is_same_v<decltype(&AMDeviceStartSession), device::AMDeviceCallFn>);
static_assert(std::is_same_v<decltype(&AMDeviceStopSession), device::AMDeviceCallFn>);
static_assert(std::is_same_v<decltype(&AMDeviceCopyValue), device::AMDeviceCopyValueFn>);
static_assert(std::is_same_v<decltype(&AMDeviceCopyDeviceIdentifier),
                             device::AMDeviceCopyDeviceIdentifierFn>);

SIM_EXPORT void* VigilSimDeviceHandle(const char* name) {
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    // Returns the SimDevice pointer FindByName gives as an opaque handle. A null name gives null
    // without a lookup.
    return name ? world.FindByName(name) : nullptr;
}
