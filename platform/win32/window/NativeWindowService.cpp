// Windows of other processes on Windows are the system's own: FindWindow looks a class up among
// the system's top-level windows, posted and sent messages travel as system messages, and the
// owner's process id comes from the system. Our own windows are found by the same class names
// because their system windows are registered under them (Win32Backend.cpp).
#include "platform/WindowService.h"

#include "platform/LastError.h"
#include "platform/MessageQueue.h"
#include "platform/win32/window/NativeWindows.h"
#include "platform/window/QueueLinks.h"
#include "platform/window/WindowPublisher.h"
#include "platform/window/WindowSystem.h"

// The system headers after the layer's own (Windows.h says why).
#include "platform/win32/Windows.h"

#undef FindWindow

namespace platform {

namespace window {

namespace {

// A cross-process SendMessage gives up after this long, as on every display.
constexpr UINT kSendTimeoutMs = 5000;

::HWND SystemHandle(HWND window) {
    return reinterpret_cast<::HWND>(window);
}

} // namespace

// The system's class registration publishes the window; nothing more to do.
void PublishWindow(HWND, const std::string&) {}
void UnpublishWindow(HWND) {}

// Our windows carry their system window's handle and are registered with the queue; any other
// live system window belongs to someone else (in practice another program), as on Windows.
bool IsForeignHandle(HWND window) {
    // System handles are 32-bit values (sign-extended); the queue's own registrations lie above.
    const bool systemValue =
        static_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(window))) == window;
    return window != 0 && systemValue && !IsWindow(window) && ::IsWindow(SystemHandle(window));
}

bool PostRemoteMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!::PostMessageW(SystemHandle(window), message, wParam, lParam)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

LRESULT SendRemoteMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    ::HWND target = SystemHandle(window);
    if (!::IsWindow(target)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The system serves messages sent to our own windows while this one waits.
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(target, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs,
                               &result)) {
        SetLastError(WAIT_TIMEOUT);
        return 0;
    }
    return static_cast<LRESULT>(result);
}

} // namespace window

using namespace window;

HWND FindWindow(std::string_view className) {
    for (auto* w : Stacking())
        if (w->className == className)
            return w->handle;
    ::HWND found = ::FindWindowW(win32::Wide(className).c_str(), nullptr);
    if (!found)
        return 0;
    if (HWND own = WindowOfNative(reinterpret_cast<uintptr_t>(found)))
        return own;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(found, &pid);
    if (pid == ::GetCurrentProcessId())
        return 0; // a window of this process that is not one of ours (a console, a dialog)
    return reinterpret_cast<HWND>(found);
}

uint32_t GetWindowThreadProcessId(HWND window, uint32_t* processId) {
    uint32_t pid = 0;
    if (FindRecord(window) || (IsWindow(window) && !IsForeignHandle(window))) {
        pid = ::GetCurrentProcessId();
    } else if (IsForeignHandle(window) && ::IsWindow(window::SystemHandle(window))) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window::SystemHandle(window), &owner);
        pid = owner;
    }
    if (processId)
        *processId = pid;
    return pid;
}

bool IsOwnWindow(HWND window) {
    return FindRecord(window) != nullptr;
}

// Handles are the system's windows (sign-extended 32-bit values), whoever owns them.
HWND WindowFromShortNumber(uint32_t low, int processId) {
    auto handle = static_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(low)));
    if (handle == 0 || processId <= 0 || !::IsWindow(SystemHandle(handle)))
        return 0;
    DWORD owner = 0;
    ::GetWindowThreadProcessId(SystemHandle(handle), &owner);
    return owner == static_cast<DWORD>(processId) ? handle : 0;
}

// Publishing is the system's: there is no folder.
std::string WindowServiceFolder() {
    return {};
}

} // namespace platform
