// The service control manager.
#include "platform/Services.h"

#include <mutex>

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

// Waits (up to 10 s) while the service reports `pending`, reading its status at the pace its
// wait hint asks for, as the service manager expects of its clients. The state it settled in.
DWORD WaitWhilePending(SC_HANDLE service, DWORD pending) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    ULONGLONG until = GetTickCount64() + 10000;
    for (;;) {
        if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                  sizeof status, &needed))
            return 0;
        if (status.dwCurrentState != pending || GetTickCount64() >= until)
            return status.dwCurrentState;
        DWORD pause = status.dwWaitHint / 10;
        Sleep(pause < 10 ? 10 : pause > 250 ? 250 : pause);
    }
}

// The one service a service program runs: its name, status handle and stop event. Set by
// RunAsService before the dispatcher starts; the service's threads only read the name and use
// the handles, which the system makes safe to use from any thread.
struct RunningService {
    std::wstring name;
    SERVICE_STATUS_HANDLE status = nullptr;
    HANDLE stop = nullptr;
};
RunningService gService;

void Report(DWORD state) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    SetServiceStatus(gService.status, &status);
}

DWORD WINAPI ServiceControl(DWORD control, DWORD, void*, void*) {
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        Report(SERVICE_STOP_PENDING);
        SetEvent(gService.stop);
        return NO_ERROR;
    }
    return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
    gService.status = RegisterServiceCtrlHandlerExW(gService.name.c_str(), ServiceControl, nullptr);
    if (!gService.status)
        return;
    Report(SERVICE_RUNNING);
    WaitForSingleObject(gService.stop, INFINITE);
    Report(SERVICE_STOPPED);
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
    if (!StartServiceW(service.h, 0, nullptr))
        return ::GetLastError();
    WaitWhilePending(service.h, SERVICE_START_PENDING);
    return ERROR_SUCCESS;
}

uint32_t RegisterServiceProgram(std::u16string_view name, const std::string& programPath,
                                bool disabled) {
    DWORD start = disabled ? SERVICE_DISABLED : SERVICE_DEMAND_START;
    ServiceHandle manager;
    manager.h = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
    if (!manager.h)
        return ::GetLastError();
    // Quoted, so a folder with spaces cannot be read as a shorter program path.
    std::wstring command = L"\"" + win32::WidePath(programPath) + L"\"";
    std::wstring wideName = win32::Wide16(name);
    ServiceHandle service;
    service.h = CreateServiceW(manager.h, wideName.c_str(), wideName.c_str(), SERVICE_ALL_ACCESS,
                               SERVICE_WIN32_OWN_PROCESS, start, SERVICE_ERROR_NORMAL,
                               command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (service.h)
        return ERROR_SUCCESS;
    DWORD error = ::GetLastError();
    if (error != ERROR_SERVICE_EXISTS)
        return error;
    service.h = OpenServiceW(manager.h, wideName.c_str(), SERVICE_CHANGE_CONFIG);
    if (!service.h)
        return ::GetLastError();
    return ChangeServiceConfigW(service.h, SERVICE_NO_CHANGE, start, SERVICE_NO_CHANGE,
                                command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr)
               ? ERROR_SUCCESS
               : ::GetLastError();
}

uint32_t StopServiceByName(std::u16string_view name) {
    ServiceHandle manager, service;
    uint32_t rc = OpenNamedService(name, SERVICE_STOP | SERVICE_QUERY_STATUS, &manager, &service);
    if (rc != ERROR_SUCCESS)
        return rc;
    SERVICE_STATUS status{};
    if (!ControlService(service.h, SERVICE_CONTROL_STOP, &status)) {
        DWORD error = ::GetLastError();
        return error == ERROR_SERVICE_NOT_ACTIVE ? ERROR_SUCCESS : error;
    }
    return WaitWhilePending(service.h, SERVICE_STOP_PENDING) == SERVICE_STOPPED
               ? ERROR_SUCCESS
               : ERROR_SERVICE_REQUEST_TIMEOUT;
}

uint32_t RemoveService(std::u16string_view name) {
    uint32_t stopped = StopServiceByName(name);
    if (stopped == ERROR_SERVICE_DOES_NOT_EXIST)
        return ERROR_SUCCESS;
    ServiceHandle manager, service;
    uint32_t rc = OpenNamedService(name, DELETE, &manager, &service);
    if (rc != ERROR_SUCCESS)
        return rc == ERROR_SERVICE_DOES_NOT_EXIST ? ERROR_SUCCESS : rc;
    if (!DeleteService(service.h)) {
        DWORD error = ::GetLastError();
        if (error != ERROR_SERVICE_MARKED_FOR_DELETE)
            return error;
    }
    CloseServiceHandle(service.h);
    service.h = nullptr;
    // The manager forgets the service once its program has ended as well: wait (up to 10 s) for
    // that, so that a caller sees it gone and may register the name again.
    ULONGLONG until = GetTickCount64() + 10000;
    while (GetTickCount64() < until) {
        SC_HANDLE left = OpenServiceW(manager.h, win32::Wide16(name).c_str(), SERVICE_QUERY_STATUS);
        if (!left)
            return ::GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? ERROR_SUCCESS
                                                                    : ::GetLastError();
        CloseServiceHandle(left);
        Sleep(20);
    }
    return ERROR_SERVICE_MARKED_FOR_DELETE;
}

bool RunAsService(std::u16string_view name) {
    // One service a process; the dispatcher calls ServiceMain on a thread of its own.
    static std::once_flag once;
    bool first = false;
    std::call_once(once, [&] { first = true; });
    if (!first) {
        SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
        return false;
    }
    gService.name = win32::Wide16(name);
    gService.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SERVICE_TABLE_ENTRYW table[] = {{gService.name.data(), ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherW(table) != 0;
}

bool ServicesAreStandIns() {
    return false;
}

bool SetServiceStandIn(std::u16string_view, ServiceState, bool, uint32_t) {
    // The system's services are real: nothing here fakes their state.
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

} // namespace platform
