// The service control manager.
#include "platform/Services.h"

#include "platform/LastError.h"
#include "platform/win32/Windows.h"

namespace platform {

namespace {
// Closes a service or manager handle at the end of its scope.
struct ServiceHandle {
    SC_HANDLE h = nullptr;
    ~ServiceHandle() {
        if (h)
            CloseServiceHandle(h);
    }
};

uint32_t OpenNamedService(std::u16string_view name, DWORD access, ServiceHandle* manager,
                          ServiceHandle* service) {
    manager->h = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager->h)
        return ::GetLastError();
    service->h = OpenServiceW(manager->h, win32::Wide16(name).c_str(), access);
    return service->h ? ERROR_SUCCESS : ::GetLastError();
}
} // namespace

ServiceState QueryServiceState(std::u16string_view name) {
    ServiceHandle manager, service;
    if (OpenNamedService(name, SERVICE_QUERY_STATUS, &manager, &service) != ERROR_SUCCESS)
        return ServiceState::Absent;
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.h, &status))
        return ServiceState::Absent;
    return status.dwCurrentState == SERVICE_RUNNING ? ServiceState::Running : ServiceState::Stopped;
}

bool CanControlService(std::u16string_view name) {
    ServiceHandle manager, service;
    return OpenNamedService(name, SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS, &manager,
                            &service) == ERROR_SUCCESS;
}

uint32_t StartServiceByName(std::u16string_view name) {
    ServiceHandle manager, service;
    uint32_t rc = OpenNamedService(name, SERVICE_START | SERVICE_QUERY_STATUS, &manager, &service);
    if (rc != ERROR_SUCCESS)
        return rc;
    return StartServiceW(service.h, 0, nullptr) ? ERROR_SUCCESS : ::GetLastError();
}

bool SetServiceStandIn(std::u16string_view, ServiceState, bool, uint32_t) {
    // The system's services are real: nothing here fakes their state.
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

} // namespace platform
