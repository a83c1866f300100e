#pragma once
// System services, reduced to what the program asks of them: is a named service there, does it
// run, may this user start it, start it.
//
// Stand-in: HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Services\<name>" in the registry
// stand-in. A missing key is a missing service. Values: "State" (REG_SZ "running" or "stopped";
// absent means stopped), "Restricted" (REG_DWORD, non-zero: this user cannot open the service with
// start rights), "StartError" (REG_DWORD, non-zero: starting fails with that error number).
#include <cstdint>
#include <string_view>

namespace platform {

enum class ServiceState { Absent, Stopped, Running };

ServiceState QueryServiceState(std::u16string_view name);
// True when the service exists and this user may start and stop it.
bool CanControlService(std::u16string_view name);
// ERROR_SUCCESS when it was started, ERROR_SERVICE_ALREADY_RUNNING when it already runs,
// ERROR_SERVICE_DOES_NOT_EXIST, ERROR_ACCESS_DENIED, or the scripted "StartError".
uint32_t StartServiceByName(std::u16string_view name);

// For tests and the simulated world: put a service in a state (Absent deletes its key's values).
bool SetServiceStandIn(std::u16string_view name, ServiceState state, bool restricted = false,
                       uint32_t startError = 0);

} // namespace platform
