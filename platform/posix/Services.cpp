/*
 * Models each service as a registry key under SYSTEM\CurrentControlSet\Services in the
 * local-machine hive instead of talking to a service manager. The key holds a State string
 * ("running" or "stopped"), a Restricted flag and a StartError number. Queries read these values,
 * and start and stop first check that the key exists and is not restricted before rewriting State.
 * Registration and SetServiceStandIn write the values directly. No program is ever launched:
 * RunAsService always fails, and a successful start only changes State.
 */
#include "platform/Services.h"

#include <string>

#include "platform/LastError.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace platform {

namespace {
// Every helper builds its path here; for example, the name u"Spooler" gives
// SYSTEM\CurrentControlSet\Services\Spooler.
std::u16string ServiceKey(std::u16string_view name) {
    return u"SYSTEM\\CurrentControlSet\\Services\\" + std::u16string(name);
}

// A service exists exactly when its key opens for reading, so any open failure, not only a missing
// key, reads as absent.
bool ServiceExists(std::u16string_view name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(Hive::LocalMachine, ServiceKey(name), KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
} // namespace

ServiceState QueryServiceState(std::u16string_view name) {
    if (!ServiceExists(name))
        return ServiceState::Absent;
    auto state = RegReadString(Hive::LocalMachine, ServiceKey(name), u"State");
    // A missing State value, or any text other than "running", reads as Stopped.
    return state && *state == u"running" ? ServiceState::Running : ServiceState::Stopped;
}

bool CanControlService(std::u16string_view name) {
    if (!ServiceExists(name))
        return false;
    // A missing Restricted value counts as 0, which allows control; any nonzero value denies it.
    return RegReadDword(Hive::LocalMachine, ServiceKey(name), u"Restricted").value_or(0) == 0;
}

uint32_t StartServiceByName(std::u16string_view name) {
    // The checks run in this order: absent, then restricted, then already running. A restricted
    // service that is running therefore reports access denied, not already running.
    ServiceState state = QueryServiceState(name);
    if (state == ServiceState::Absent)
        return ERROR_SERVICE_DOES_NOT_EXIST;
    if (!CanControlService(name))
        return ERROR_ACCESS_DENIED;
    if (state == ServiceState::Running)
        return ERROR_SERVICE_ALREADY_RUNNING;
    // A nonzero StartError becomes the result of the start and leaves State unchanged.
    // RegisterServiceProgram stores ERROR_SERVICE_DISABLED here when disabled is true.
    uint32_t scripted =
        RegReadDword(Hive::LocalMachine, ServiceKey(name), u"StartError").value_or(0);
    if (scripted != 0)
        return scripted;
    return RegWriteString(Hive::LocalMachine, ServiceKey(name), u"State", u"running")
               ? ERROR_SUCCESS
               : ERROR_WRITE_FAULT;
}

uint32_t RegisterServiceProgram(std::u16string_view name, const std::string& programPath,
                                bool disabled) {
    // State is written only for a new key, so registering a running service again keeps it
    // running. The && chain stops at the first failed write, and earlier values stay written.
    bool known = ServiceExists(name);
    // A disabled service is the stand-in's scripted start failure.
    bool written =
        (known || RegWriteString(Hive::LocalMachine, ServiceKey(name), u"State", u"stopped")) &&
        RegWriteString(Hive::LocalMachine, ServiceKey(name), u"Program",
                       Utf8ToUtf16(programPath)) &&
        RegWriteDword(Hive::LocalMachine, ServiceKey(name), u"StartError",
                      disabled ? ERROR_SERVICE_DISABLED : 0);
    return written ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

uint32_t StopServiceByName(std::u16string_view name) {
    if (!ServiceExists(name))
        return ERROR_SERVICE_DOES_NOT_EXIST;
    if (!CanControlService(name))
        return ERROR_ACCESS_DENIED;
    return RegWriteString(Hive::LocalMachine, ServiceKey(name), u"State", u"stopped")
               ? ERROR_SUCCESS
               : ERROR_WRITE_FAULT;
}

// A key that is already gone counts as success, so removing twice is harmless; other codes pass
// through as they are.
uint32_t RemoveService(std::u16string_view name) {
    long rc = RegDeleteKey(Hive::LocalMachine, ServiceKey(name));
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<uint32_t>(rc);
}

bool RunAsService(std::u16string_view) {
    // Nothing here starts programs as services.
    SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    return false;
}

bool ServicesAreStandIns() {
    return true;
}

// Absent deletes the key and also succeeds when there was none. Any other state overwrites all
// three values, so Restricted and StartError are reset even when only State is meant to change.
bool SetServiceStandIn(std::u16string_view name, ServiceState state, bool restricted,
                       uint32_t startError) {
    std::u16string key = ServiceKey(name);
    if (state == ServiceState::Absent) {
        long rc = RegDeleteKey(Hive::LocalMachine, key);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    return RegWriteString(Hive::LocalMachine, key, u"State",
                          state == ServiceState::Running ? u"running" : u"stopped") &&
           RegWriteDword(Hive::LocalMachine, key, u"Restricted", restricted ? 1 : 0) &&
           RegWriteDword(Hive::LocalMachine, key, u"StartError", startError);
}

} // namespace platform
