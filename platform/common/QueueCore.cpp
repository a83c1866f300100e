/*
 * Implements the process's message queue on the shared State. Posts from any thread append to the
 * message list under its lock and wake the user-interface thread. GetMessage alternates between
 * taking the next message and waiting in WaitAndPump for as long as NextTimerTimeout allows, and
 * DispatchMessage routes a message to the procedure registered for its window. Handles of other
 * processes go to the remote-message functions before any local lookup, and timers are kept per
 * window and id.
 */
#include "platform/common/QueueCore.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/window/QueueLinks.h"

namespace platform {

using queue::State;
using queue::TheState;
using queue::Timer;

namespace {

// Takes a posted message; a pending request to end becomes a quit message first. Called with the
// lock held.
bool TakePostedLocked(State& q, MSG* msg) {
    // A pending termination is appended after the messages already queued, so those are taken
    // first. The quit message's wParam carries the exit code.
    int exitCode = 0;
    if (queue::TakeTermination(&exitCode))
        q.messages.push_back(MSG{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
    if (q.messages.empty())
        return false;
    *msg = q.messages.front();
    q.messages.pop_front();
    return true;
}

// Takes the WM_TIMER of the timer that has been due longest. A timer that missed several periods
// fires once and is next due one period from now, so at most one WM_TIMER of a timer is ever
// pending. Called with the lock held.
bool TakeTimerLocked(State& q, MSG* msg) {
    // Example: a timer with period 100, due at 1000 and taken at 1350, fires once and is next due
    // at 1450. When two timers are equally due, the one earlier in the list wins.
    uint64_t now = GetTickCount64();
    Timer* first = nullptr;
    for (auto& t : q.timers)
        if (t.due <= now && (!first || t.due < first->due))
            first = &t;
    if (!first)
        return false;
    first->due = now + first->period;
    *msg = MSG{first->window, WM_TIMER, first->id, 0};
    return true;
}

// Posted messages first, then WM_PAINT of windows with an invalid area, then timers: the order
// in which the program's original platform hands them out.
bool Take(State& q, MSG* msg) {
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

// Returns 0 when something can be taken now, and -1 (wait without end) when there are no timers.
// Otherwise it returns the milliseconds until the earliest due timer, capped at 60000: a timer due
// at 1250 with now at 1000 gives 250.
int NextTimerTimeout(State& q) {
    std::lock_guard<std::mutex> guard(q.lock);
    if (!q.messages.empty() || queue::TerminationPending() || window::PaintPending())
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
    State& q = TheState();
    std::lock_guard<std::mutex> guard(q.lock);
    // Serials start at 0x10000 and step by 0x10, so each registration gets a new serial;
    // MakeHandle turns it into the handle.
    HWND handle = queue::MakeHandle(q.nextSerial);
    q.nextSerial += 0x10;
    q.windows[handle] = std::move(proc);
    return handle;
}

// Takes a handle chosen by the caller. It refuses 0 and any handle already registered, so an
// existing procedure is never replaced.
bool window::RegisterWindowAs(HWND handle, WindowProc proc) {
    State& q = TheState();
    std::lock_guard<std::mutex> guard(q.lock);
    if (handle == 0 || q.windows.count(handle) != 0)
        return false;
    q.windows[handle] = std::move(proc);
    return true;
}

void UnregisterWindow(HWND window) {
    State& q = TheState();
    std::lock_guard<std::mutex> guard(q.lock);
    q.windows.erase(window);
    // Removing the window's timers as well keeps TakeTimerLocked from producing WM_TIMER for a
    // handle that is no longer registered.
    std::erase_if(q.timers, [window](const Timer& t) { return t.window == window; });
}

bool IsWindow(HWND window) {
    State& q = TheState();
    std::lock_guard<std::mutex> guard(q.lock);
    return q.windows.count(window) != 0;
}

bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (window::IsForeignHandle(window))
        return window::PostRemoteMessage(window, message, wParam, lParam);
    State& q = TheState();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        // Window 0 is accepted and queued with no window; DispatchMessage later returns 0 for it.
        // Any other handle must be registered in this process.
        if (window != 0 && q.windows.count(window) == 0) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        q.messages.push_back(MSG{window, message, wParam, lParam});
    }
    queue::Wake();
    return true;
}

LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (window::IsForeignHandle(window))
        return window::SendRemoteMessage(window, message, wParam, lParam);
    WindowProc proc;
    {
        State& q = TheState();
        std::lock_guard<std::mutex> guard(q.lock);
        auto it = q.windows.find(window);
        if (it == q.windows.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // The procedure is copied and called after the lock is released. A procedure that posts,
        // sends, registers or sets timers takes the same non-recursive mutex, which would deadlock
        // if it were still held.
        proc = it->second;
    }
    return proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    State& q = TheState();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.messages.push_back(MSG{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
    }
    queue::Wake();
}

bool PeekMessage(MSG* msg) {
    State& q = TheState();
    // Pumps with a zero timeout first, so backend events that have already arrived become messages
    // before one is taken.
    queue::WaitAndPump(0);
    return Take(q, msg);
}

bool GetMessage(MSG* msg) {
    State& q = TheState();
    for (;;) {
        // Returns false only for WM_QUIT, which is still copied into *msg so the caller can read
        // its exit code.
        if (Take(q, msg))
            return msg->message != WM_QUIT;
        queue::WaitAndPump(NextTimerTimeout(q));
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
    State& q = TheState();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (q.windows.count(window) == 0) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        // A period below kMinimumTimerPeriod is raised to it. Setting an existing window and id
        // again restarts that timer with the new period and due time instead of adding a second
        // one.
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
    queue::Wake();
    return true;
}

bool KillTimer(HWND window, uintptr_t id) {
    State& q = TheState();
    std::lock_guard<std::mutex> guard(q.lock);
    auto before = q.timers.size();
    std::erase_if(q.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    // True only when at least one timer was removed.
    return q.timers.size() != before;
}

void AddEventSource(EventSource* source) {
    State& q = TheState();
    std::lock_guard<std::mutex> guard(q.lock);
    q.sources.push_back(source);
}

void RemoveEventSource(EventSource* source) {
    State& q = TheState();
    std::lock_guard<std::mutex> guard(q.lock);
    std::erase(q.sources, source);
}

// Clears messages, windows, timers, event sources and any pending termination. nextSerial is left
// as it is, so handles made after a reset keep counting on from earlier ones.
void ResetMessageQueue() {
    State& q = TheState();
    std::lock_guard<std::mutex> guard(q.lock);
    q.messages.clear();
    q.windows.clear();
    q.timers.clear();
    q.sources.clear();
    queue::ClearTermination();
}

} // namespace platform
