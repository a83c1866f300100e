#pragma once
// The program's message queue: one queue for the user-interface thread, posting from any thread,
// a get/translate/dispatch loop, timers and the quit message.
//
// Windows plug in by registering a procedure; a backend that owns a display adds an EventSource,
// whose descriptor the loop waits on together with posted messages and timers, and whose Pump
// turns what arrived into dispatched or posted messages.
#include <cstdint>
#include <functional>

#include "platform/Messages.h"

namespace platform {

struct MSG {
    HWND window = 0;
    uint32_t message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

using WindowProc = std::function<LRESULT(HWND, uint32_t, WPARAM, LPARAM)>;

// A window of any backend is a registered procedure; the handle is new for every registration.
HWND RegisterWindow(WindowProc proc);
void UnregisterWindow(HWND window);
bool IsWindow(HWND window);

// Posts to the queue of the user-interface thread. Window 0 posts a thread message (dispatched to
// nobody, seen by GetMessage). Returns false, with ERROR_INVALID_WINDOW_HANDLE, for a window that
// is not registered; the caller keeps whatever lParam points to. A window of another process is
// reached through the window service (WindowService.h).
bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once on the calling thread (the user-interface thread).
LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Waits for the next message. Returns false when it is WM_QUIT (wParam holds the exit code).
bool GetMessage(MSG* msg);
// Takes the next message without waiting; false when none is ready.
bool PeekMessage(MSG* msg);
void TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// Window timers: WM_TIMER with wParam = id every `milliseconds` (at least 10), until killed or
// the window goes. Setting an existing id restarts it with the new period. A timer fires only
// when no posted message and no paint is waiting, and never more than once per turn of the loop:
// periods missed while the thread was busy coalesce into one WM_TIMER.
constexpr uint32_t kMinimumTimerPeriod = 10;
bool SetTimer(HWND window, uintptr_t id, uint32_t milliseconds);
bool KillTimer(HWND window, uintptr_t id);

// A source of events that the loop waits on (a display connection, a socket).
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual int Descriptor() const = 0;
    // Called on the user-interface thread when the descriptor is readable, or when Pending says
    // so; dispatches or posts what arrived.
    virtual void Pump() = 0;
    // Called before the loop waits: whether events were already read in (so the descriptor
    // would not show them) and Pump should run now. A source may flush its output here.
    virtual bool Pending() { return false; }
};
void AddEventSource(EventSource* source);
void RemoveEventSource(EventSource* source);

// SIGINT and SIGTERM end the loop with a quit message carrying `exitCode`, so a stopped program
// still runs its shutdown order.
void QuitOnTerminationSignals(int exitCode);

// Drops every queued message, timer and window (tests start each case from an empty queue).
void ResetMessageQueue();

} // namespace platform
