#pragma once
// The message queue's state and rules, shared by the backends (internal to the platform layer).
// What differs between systems is only how the user-interface thread waits (a pipe and poll on
// POSIX systems; an event and the system's own queue on Windows), how a window handle is made and
// how a request to end the program arrives: each backend defines the hooks below.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/MessageQueue.h"

namespace platform::queue {

struct Timer {
    HWND window;
    uintptr_t id;
    uint32_t period;
    uint64_t due;
};

struct State {
    // Posts arrive from any thread; the lock covers the message list and the window table that
    // PostMessage checks. Timers and event sources are touched only by the user-interface thread,
    // but share the lock so that tests resetting the queue see a consistent state.
    std::mutex lock;
    std::deque<MSG> messages;
    std::map<HWND, WindowProc> windows;
    std::vector<Timer> timers;
    std::vector<EventSource*> sources;
    uint32_t nextSerial = 0x10000;
};

// The one queue of the process, built by the backend on first use and never destroyed (worker
// threads may still post while static destructors run at exit).
State& TheState();
// Wakes the user-interface thread from WaitAndPump; callable from any thread.
void Wake();
// Waits up to `timeoutMs` (-1: without end) for a wake-up or the backend's own events, then pumps
// what arrived. Called on the user-interface thread without the lock.
void WaitAndPump(int timeoutMs);
// A window handle for a new registration's serial number.
HWND MakeHandle(uint32_t serial);
// Whether the program was asked to end (a signal or the console); TakeTermination clears the
// request and gives the exit code to quit with.
bool TerminationPending();
bool TakeTermination(int* exitCode);
void ClearTermination();

} // namespace platform::queue
