#include "platform/MessageQueue.h"

#include <algorithm>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "platform/Clock.h"
#include "platform/LastError.h"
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
    uint32_t nextHandle = 0x10000;
    int wakeRead = -1;
    int wakeWrite = -1;

    Queue() {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            wakeRead = fds[0];
            wakeWrite = fds[1];
        }
    }
    void Wake() const {
        if (wakeWrite >= 0) {
            char b = 1;
            [[maybe_unused]] ssize_t n = write(wakeWrite, &b, 1); // a full pipe already wakes
        }
    }
};

Queue& TheQueue() {
    // Leaked on purpose: worker threads may still post while static destructors run at exit.
    static Queue* queue = new Queue;
    return *queue;
}

volatile sig_atomic_t gTerminationSignalled = 0;
int gTerminationExitCode = 0;
int gSignalWakeFd = -1;

void OnTerminationSignal(int) {
    gTerminationSignalled = 1;
    if (gSignalWakeFd >= 0) {
        char b = 2;
        [[maybe_unused]] ssize_t n = write(gSignalWakeFd, &b, 1); // async-signal-safe
    }
}

// Turns a pending termination signal into a quit message.
void CheckTerminationSignal(Queue& q) {
    if (gTerminationSignalled) {
        gTerminationSignalled = 0;
        q.messages.push_back(MSG{0, WM_QUIT, static_cast<WPARAM>(gTerminationExitCode), 0});
    }
}

// Takes a posted message. Called with the lock held.
bool TakePostedLocked(Queue& q, MSG* msg) {
    CheckTerminationSignal(q);
    if (q.messages.empty())
        return false;
    *msg = q.messages.front();
    q.messages.pop_front();
    return true;
}

// Takes the WM_TIMER of the timer that has been due longest. A timer that missed several periods
// fires once and is next due one period from now, so at most one WM_TIMER of a timer is ever
// pending. Called with the lock held.
bool TakeTimerLocked(Queue& q, MSG* msg) {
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

// Waits for a wake-up, an event source or the next timer, then pumps what is ready.
void WaitAndPump(Queue& q, int timeoutMs) {
    std::vector<EventSource*> sources;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        sources = q.sources;
    }
    // Events a source has already read in (an X connection buffers them) are pumped without
    // waiting: the descriptor would not tell about them.
    for (auto* s : sources) {
        if (s->Pending()) {
            s->Pump();
            return;
        }
    }
    std::vector<pollfd> fds;
    fds.push_back(pollfd{q.wakeRead, POLLIN, 0});
    for (auto* s : sources)
        fds.push_back(pollfd{s->Descriptor(), POLLIN, 0});
    int n = poll(fds.data(), fds.size(), timeoutMs);
    if (n <= 0)
        return;
    if (fds[0].revents) {
        char drain[64];
        while (read(q.wakeRead, drain, sizeof drain) > 0) {
        }
    }
    for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents)
            sources[i - 1]->Pump();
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
    // The process id in the upper half makes the handle name its process (WindowService.h).
    HWND handle = (static_cast<HWND>(getpid()) << 32) | q.nextHandle;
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

namespace window {

bool AnySourcePending() {
    std::vector<EventSource*> sources;
    {
        Queue& q = TheQueue();
        std::lock_guard<std::mutex> guard(q.lock);
        sources = q.sources;
    }
    for (auto* s : sources)
        if (s->Pending())
            return true;
    return false;
}

} // namespace window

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

void QuitOnTerminationSignals(int exitCode) {
    Queue& q = TheQueue();
    gTerminationExitCode = exitCode;
    gSignalWakeFd = q.wakeWrite;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ResetMessageQueue() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.messages.clear();
    q.windows.clear();
    q.timers.clear();
    q.sources.clear();
    gTerminationSignalled = 0;
}

} // namespace platform
