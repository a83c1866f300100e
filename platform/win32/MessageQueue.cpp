#include "platform/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/win32/Windows.h"
#include "platform/window/QueueLinks.h"

namespace platform {

namespace {

struct Timer {
    HWND window;
    uintptr_t id;
    uint32_t period;
    uint64_t due;
};

struct Queue {
    // Posts arrive from any thread; the lock covers the message list and the window table that
    // PostMessage checks. Timers and event sources are touched only by the user-interface thread,
    // but share the lock so that tests resetting the queue see a consistent state.
    std::mutex lock;
    std::deque<MSG> messages;
    std::map<HWND, WindowProc> windows;
    std::vector<Timer> timers;
    std::vector<EventSource*> sources;
    HWND nextHandle = 0x10000;
    // Set by posts, timers and the console's stop events; the waiting loop resets it.
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);

    void Wake() const {
        if (wake)
            SetEvent(wake);
    }
};

Queue& TheQueue() {
    // Leaked on purpose: worker threads may still post while static destructors run at exit.
    static Queue* queue = new Queue;
    return *queue;
}

std::atomic<bool> gTerminationSignalled{false};
std::atomic<int> gTerminationExitCode{0};

// Runs on a thread of the system's own when the console is interrupted or closed.
BOOL WINAPI OnConsoleStop(DWORD) {
    gTerminationSignalled = true;
    TheQueue().Wake();
    return TRUE;
}

// Turns a pending termination signal into a quit message.
void CheckTerminationSignal(Queue& q) {
    if (gTerminationSignalled.exchange(false)) {
        q.messages.push_back(MSG{0, WM_QUIT, static_cast<WPARAM>(gTerminationExitCode), 0});
    }
}

// Takes a posted message. Called with the lock held.
bool TakePostedLocked(Queue& q, MSG* msg) {
    CheckTerminationSignal(q);
    if (!q.messages.empty()) {
        *msg = q.messages.front();
        q.messages.pop_front();
        return true;
    }
    return false;
}

// Takes a due timer's WM_TIMER. Called with the lock held.
bool TakeTimerLocked(Queue& q, MSG* msg) {
    uint64_t now = GetTickCount64();
    for (auto& t : q.timers) {
        if (t.due <= now) {
            t.due = now + t.period;
            *msg = MSG{t.window, WM_TIMER, t.id, 0};
            return true;
        }
    }
    return false;
}

// Posted messages first, then WM_PAINT of windows with an invalid area, then timers.
bool Take(Queue& q, MSG* msg) {
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (TakePostedLocked(q, msg))
            return true;
    }
    if (window::TakePaintMessage(msg)) // the window table is the UI thread's; no lock needed
        return true;
    std::lock_guard<std::mutex> guard(q.lock);
    return TakeTimerLocked(q, msg);
}

// Waits for a wake-up, the next timer or a message in the thread's system queue. Of the system's
// messages, a quit (another program asking this one to end, as a session does) ends the loop;
// the rest go to the system windows of the display backend, whose procedures turn them into
// this queue's messages. Event sources belong to that backend, too: none is waited on here.
void WaitAndPump(Queue& q, int timeoutMs) {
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

int NextTimerTimeout(Queue& q) {
    std::lock_guard<std::mutex> guard(q.lock);
    if (!q.messages.empty() || gTerminationSignalled || window::PaintPending())
        return 0;
    if (q.timers.empty())
        return -1;
    uint64_t now = GetTickCount64();
    uint64_t next = UINT64_MAX;
    for (const auto& t : q.timers)
        next = std::min(next, t.due);
    return next <= now ? 0 : static_cast<int>(std::min<uint64_t>(next - now, 60000));
}

} // namespace

HWND RegisterWindow(WindowProc proc) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    HWND handle = q.nextHandle;
    q.nextHandle += 0x10;
    q.windows[handle] = std::move(proc);
    return handle;
}

void UnregisterWindow(HWND window) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.windows.erase(window);
    std::erase_if(q.timers, [window](const Timer& t) { return t.window == window; });
}

bool IsWindow(HWND window) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.windows.count(window) != 0;
}

bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (window::IsForeignHandle(window))
        return window::PostRemoteMessage(window, message, wParam, lParam);
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (window != 0 && q.windows.count(window) == 0) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        q.messages.push_back(MSG{window, message, wParam, lParam});
    }
    q.Wake();
    return true;
}

LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (window::IsForeignHandle(window))
        return window::SendRemoteMessage(window, message, wParam, lParam);
    WindowProc proc;
    {
        Queue& q = TheQueue();
        std::lock_guard<std::mutex> guard(q.lock);
        auto it = q.windows.find(window);
        if (it == q.windows.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = it->second;
    }
    return proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.messages.push_back(MSG{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
    }
    q.Wake();
}

bool PeekMessage(MSG* msg) {
    Queue& q = TheQueue();
    WaitAndPump(q, 0);
    return Take(q, msg);
}

bool GetMessage(MSG* msg) {
    Queue& q = TheQueue();
    for (;;) {
        if (Take(q, msg))
            return msg->message != WM_QUIT;
        WaitAndPump(q, NextTimerTimeout(q));
    }
}

void TranslateMessage(const MSG*) {
    // Key translation happens in the display backend, which posts WM_CHAR itself.
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || msg->window == 0)
        return 0;
    return SendMessage(msg->window, msg->message, msg->wParam, msg->lParam);
}

bool SetTimer(HWND window, uintptr_t id, uint32_t milliseconds) {
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (q.windows.count(window) == 0) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        uint32_t period = std::max<uint32_t>(milliseconds, kMinimumTimerPeriod);
        uint64_t due = GetTickCount64() + period;
        for (auto& t : q.timers) {
            if (t.window == window && t.id == id) {
                t.period = period;
                t.due = due;
                return true;
            }
        }
        q.timers.push_back(Timer{window, id, period, due});
    }
    q.Wake();
    return true;
}

bool KillTimer(HWND window, uintptr_t id) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    auto before = q.timers.size();
    std::erase_if(q.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return q.timers.size() != before;
}

void AddEventSource(EventSource* source) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.sources.push_back(source);
}

void RemoveEventSource(EventSource* source) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    std::erase(q.sources, source);
}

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

void ResetMessageQueue() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.messages.clear();
    q.windows.clear();
    q.timers.clear();
    q.sources.clear();
    gTerminationSignalled = false;
}

} // namespace platform
