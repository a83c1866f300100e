// The Windows side of the message queue: the user-interface thread waits on a wake-up event and
// the thread's system queue, whose messages go to the display backend's system windows; the
// console's stop events become a quit message. The queue's rules are shared
// (common/QueueCore.cpp).
#include <algorithm>
#include <atomic>

#include "platform/common/QueueCore.h"
#include "platform/win32/Windows.h"
#include "platform/window/QueueLinks.h"

namespace platform {

namespace {

struct Win32Queue : queue::State {
    // Set by posts, timers and the console's stop events; the waiting loop resets it.
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

Win32Queue& TheQueue() {
    // Leaked on purpose: worker threads may still post while static destructors run at exit.
    static Win32Queue* queue = new Win32Queue;
    return *queue;
}

std::atomic<bool> gTerminationSignalled{false};
std::atomic<int> gTerminationExitCode{0};

// Runs on a thread of the system's own when the console is interrupted or closed.
BOOL WINAPI OnConsoleStop(DWORD) {
    gTerminationSignalled = true;
    queue::Wake();
    return TRUE;
}

} // namespace

namespace queue {

State& TheState() {
    return TheQueue();
}

void Wake() {
    const Win32Queue& q = TheQueue();
    if (q.wake)
        SetEvent(q.wake);
}

// Windows carry their system window's handle (a 32-bit value); the queue's other registrations
// sit above 32 bits, so the two never meet.
HWND MakeHandle(uint32_t serial) {
    return (HWND{1} << 40) | serial;
}

bool TerminationPending() {
    return gTerminationSignalled;
}

bool TakeTermination(int* exitCode) {
    if (!gTerminationSignalled.exchange(false))
        return false;
    *exitCode = gTerminationExitCode;
    return true;
}

void ClearTermination() {
    gTerminationSignalled = false;
}

// Waits for a wake-up, the next timer or a message in the thread's system queue. Of the system's
// messages, a quit (another program asking this one to end, as a session does) ends the loop;
// the rest go to the system windows of the display backend, whose procedures turn them into
// this queue's messages. Event sources belong to that backend, too: none is waited on here.
void WaitAndPump(int timeoutMs) {
    Win32Queue& q = TheQueue();
    DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    if (q.wake)
        MsgWaitForMultipleObjects(1, &q.wake, FALSE, timeout, QS_ALLINPUT);
    else
        ::Sleep(std::min<DWORD>(timeout, 10));
    ::MSG system;
    while (PeekMessageW(&system, nullptr, 0, 0, PM_REMOVE)) {
        if (system.message == WM_QUIT) {
            std::lock_guard<std::mutex> guard(q.lock);
            q.messages.push_back(MSG{0, WM_QUIT, static_cast<WPARAM>(system.wParam), 0});
            continue;
        }
        ::TranslateMessage(&system);
        ::DispatchMessageW(&system);
    }
}

} // namespace queue

namespace window {

// System messages waiting for the backend's windows.
bool AnySourcePending() {
    return HIWORD(::GetQueueStatus(QS_ALLINPUT)) != 0;
}

} // namespace window

void QuitOnTerminationSignals(int exitCode) {
    gTerminationExitCode = exitCode;
    SetConsoleCtrlHandler(OnConsoleStop, TRUE);
}

} // namespace platform
