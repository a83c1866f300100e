#include "tests/frames/UiDriver.h"

#include <chrono>
#include <memory>
#include <thread>

#include "platform/Automation.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"

namespace frametest {

namespace {

constexpr uint32_t kTaskMessage = platform::WM_APP + 77;

struct Task {
    std::function<void()> run;
    std::promise<void> done;
};

} // namespace

UiDriver::UiDriver() {
    window_ = platform::RegisterWindow([](platform::HWND w, uint32_t m, platform::WPARAM wp,
                                          platform::LPARAM lp) -> platform::LRESULT {
        if (m == kTaskMessage) {
            // The task belongs to this side once posted; the poster waits on its promise.
            std::unique_ptr<Task> task(reinterpret_cast<Task*>(lp));
            task->run();
            task->done.set_value();
            return 0;
        }
        return platform::DefWindowProc(w, m, wp, lp);
    });
}

UiDriver::~UiDriver() {
    platform::UnregisterWindow(window_);
}

bool UiDriver::OnUi(const std::function<void()>& run) {
    auto task = std::make_unique<Task>();
    task->run = run;
    std::future<void> done = task->done.get_future();
    if (!platform::PostMessage(window_, kTaskMessage, 0,
                               reinterpret_cast<platform::LPARAM>(task.get())))
        return false;
    task.release(); // the user-interface thread owns it now
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && !loopEnded_)
        if (done.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready)
            return true;
    return false;
}

bool UiDriver::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        bool holds = false;
        if (!OnUi([&] { holds = condition(); }))
            return false;
        if (holds)
            return true;
        // Each poll is one round trip through the loop; the pause keeps it from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void UiDriver::ClickAt(platform::POINT screen) {
    platform::InjectClick(screen);
}

platform::RECT UiDriver::WindowRect(platform::HWND window) {
    return Get<platform::RECT>([window] {
        platform::RECT r{};
        platform::GetWindowRect(window, &r);
        return r;
    });
}

void UiDriver::ClickInWindow(platform::HWND window, int x, int y) {
    platform::RECT r = WindowRect(window);
    ClickAt({r.left + x, r.top + y});
}

int PlainLoop() {
    platform::MSG msg;
    while (platform::GetMessage(&msg)) {
        platform::TranslateMessage(&msg);
        platform::DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int RunDriven(const std::function<int()>& loop, const std::function<void(UiDriver&)>& script) {
    UiDriver driver;
    std::thread thread([&] {
        script(driver);
        // The script is done: end the loop unless the program ended it already.
        driver.OnUi([] { platform::PostQuitMessage(0); });
    });
    int result = loop();
    driver.MarkLoopEnded();
    thread.join();
    // Tasks posted after the loop ended are freed unrun (what they refer to is gone). Posted
    // messages come before timers and paints, so the first of those ends the posted ones.
    platform::MSG msg;
    while (platform::PeekMessage(&msg) && msg.message != platform::WM_TIMER &&
           msg.message != platform::WM_PAINT)
        if (msg.window == driver.window() && msg.message == kTaskMessage)
            delete reinterpret_cast<Task*>(msg.lParam);
    return result;
}

} // namespace frametest
