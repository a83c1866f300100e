#pragma once
// System services, reduced to what the program asks of them: is a named service there, does it
// run, may this user start it, start it.
//
// Stand-in: HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Services\<name>" in the registry
// stand-in. A missing key is a missing service. Values: "State" (REG_SZ "running" or "stopped";
// absent means stopped), "Restricted" (REG_DWORD, non-zero: this user cannot open the service with
// start rights), "StartError" (REG_DWORD, non-zero: starting fails with that error number).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class ServiceState { Absent, Stopped, Running };

ServiceState QueryServiceState(std::u16string_view name);
// True when the service exists and this user may start and stop it.
bool CanControlService(std::u16string_view name);
// ERROR_SUCCESS when it was started, ERROR_SERVICE_ALREADY_RUNNING when it already runs,
// ERROR_SERVICE_DOES_NOT_EXIST, ERROR_ACCESS_DENIED, or the scripted "StartError". A real
// service is waited for (up to 10 s) while it reports that it is starting.
uint32_t StartServiceByName(std::u16string_view name);

// Services of programs of this system's own (the simulated world's): registered, stopped,
// removed, and the program's side of running as one. On Windows these go to the service control
// manager, which starts the program; the stand-in only keeps the state (it never starts the
// program).
//
// Registers `name` to run the program at `programPath` when started (on demand), or `disabled`:
// then every start fails with ERROR_SERVICE_DISABLED. An existing registration gets the new
// program and start type and keeps its state. ERROR_SUCCESS or the system's error.
uint32_t RegisterServiceProgram(std::u16string_view name, const std::string& programPath,
                                bool disabled = false);
// Stops the service and waits (up to 10 s) until it has stopped. ERROR_SUCCESS also when it was
// not running; ERROR_SERVICE_DOES_NOT_EXIST, ERROR_ACCESS_DENIED, or the system's error.
uint32_t StopServiceByName(std::u16string_view name);
// Stops and removes the service. ERROR_SUCCESS also when there is none.
uint32_t RemoveService(std::u16string_view name);
// In a service program: hands this thread to the service manager, reports the service running
// and returns true once the manager has asked it to stop and it has reported so. False at once
// (last error ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) when the program was not started as a
// service, which is always the case with the stand-in.
bool RunAsService(std::u16string_view name);

// True where services are the registry stand-in's (which SetServiceStandIn sets), false where
// they are the system's.
bool ServicesAreStandIns();

// For tests and the simulated world: put a service in a state (Absent deletes its key's values).
bool SetServiceStandIn(std::u16string_view name, ServiceState state, bool restricted = false,
                       uint32_t startError = 0);

} // namespace platform
