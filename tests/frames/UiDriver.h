#pragma once
// Drives a user interface from a second thread, as a user would: the test's main thread runs the
// program's message loop (the whole program, or a frame under test), while a driver thread
// injects pointer input at screen positions and reads state on the user-interface thread through
// posted tasks (which every loop, modal ones included, dispatches).
#include <atomic>
#include <functional>
#include <future>
#include <string>

#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace frametest {

class UiDriver {
public:
    // Runs on the user-interface thread: registers the task window.
    UiDriver();
    ~UiDriver();

    // Driver thread: runs `task` on the user-interface thread and waits for it (at most 20 s; a
    // task that could not run answers false).
    bool OnUi(const std::function<void()>& task);
    template <class T> T Get(const std::function<T()>& read) {
        T value{};
        OnUi([&] { value = read(); });
        return value;
    }
    // Driver thread: polls the condition on the user-interface thread until it holds.
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000);
    // Driver thread: a left click at a screen point, or at a point of a window's client area.
    void ClickAt(platform::POINT screen);
    void ClickInWindow(platform::HWND window, int x, int y);
    // The window's screen rectangle (read on the user-interface thread).
    platform::RECT WindowRect(platform::HWND window);

    // Set when the loop has returned: tasks are then no longer run.
    void MarkLoopEnded() { loopEnded_ = true; }
    bool loopEnded() const { return loopEnded_; }
    platform::HWND window() const { return window_; }

private:
    platform::HWND window_ = 0;
    std::atomic<bool> loopEnded_{false};
};

// Runs `loop` on this thread (it must return when the program quits) and `script` on a driver
// thread given a driver made on this thread. When the script returns first, the loop is asked to
// quit with PostQuitMessage. Returns the loop's result.
int RunDriven(const std::function<int()>& loop, const std::function<void(UiDriver&)>& script);
// A plain message loop until WM_QUIT; its exit code.
int PlainLoop();

} // namespace frametest
