// The window layer on the system's own windows (Windows, or Wine on an X display): the system
// window behind each of ours, synthetic input through the system's input queue, regions, timers,
// leave tracking, the taskbar's work area, the tray, and other programs' windows found and
// messaged through the system.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Automation.h"
#include "platform/Display.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "platform/Tray.h"
#include "platform/Window.h"
#include "platform/WindowService.h"
#include "tests/support/TempDir.h"

// The system's header last: its function-name macros would rename the layer's functions.
#include <windows.h>
#undef CreateWindow
#undef DefWindowProc
#undef DispatchMessage
#undef FindWindow
#undef GetMessage
#undef PeekMessage
#undef PostMessage
#undef SendMessage
#undef TranslateMessage
#undef NOTIFYICONDATA

namespace platform {
namespace {

struct Seen {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

class WindowWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageQueue();
        ASSERT_EQ(OpenDisplay(), DisplayKind::Win32);
    }
    void TearDown() override {
        CloseDisplay();
        ResetMessageQueue();
    }

    // A visible window that records the messages it gets (input, timers, the user range up).
    HWND Make(const std::string& className, RECT r, uint32_t exStyle = 0) {
        WindowOptions o;
        o.className = className;
        o.exStyle = exStyle;
        o.style = WS_POPUP | WS_VISIBLE;
        o.x = r.left;
        o.y = r.top;
        o.width = RectWidth(r);
        o.height = RectHeight(r);
        o.proc = [this](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_MOUSEMOVE ||
                m == WM_MOUSELEAVE || m == WM_TIMER || m >= WM_USER)
                seen_.push_back(Seen{m, wp, lp});
            if (m == WM_USER + 6)
                return static_cast<LRESULT>(wp) * 2;
            return DefWindowProc(w, m, wp, lp);
        };
        return CreateWindow(o);
    }

    // Runs the loop until `done` holds or five seconds pass (a watchdog timer ends the wait).
    bool PumpUntil(const std::function<bool()>& done) {
        WindowOptions o;
        bool expired = false;
        o.className = "VIGIL_TEST_WATCHDOG";
        o.width = 1;
        o.height = 1;
        o.proc = [&](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_TIMER)
                expired = true;
            return DefWindowProc(w, m, wp, lp);
        };
        HWND watchdog = CreateWindow(o);
        SetTimer(watchdog, 1, 5000);
        MSG msg;
        while (!done() && !expired && GetMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        DestroyWindow(watchdog);
        return done();
    }

    bool SeenMessage(uint32_t message) const {
        for (const auto& s : seen_)
            if (s.message == message)
                return true;
        return false;
    }

    std::vector<Seen> seen_;
};

TEST_F(WindowWin32Test, EveryWindowHasASystemWindowOfItsClassWithTheProgramIcon) {
    uint32_t icon[16 * 16];
    std::fill(std::begin(icon), std::end(icon), 0xFFC0392Bu);
    SetApplicationIcon(PixelView{icon, 16, 16});
    HWND w = Make("HOSTKIT_IOS", RECT{40, 40, 340, 240}, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(FindWindow("HOSTKIT_IOS"), w) << "our own window, not a handle of another program";

    ::HWND native = ::FindWindowW(L"HOSTKIT_IOS", nullptr);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(w, reinterpret_cast<HWND>(native)) << "the handle other programs address it by";
    EXPECT_TRUE(::IsWindowVisible(native));
    EXPECT_NE(::GetWindowLongPtrW(native, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_NE(::SendMessageW(native, WM_GETICON, ICON_BIG, 0), 0);
    ::RECT r;
    ASSERT_TRUE(::GetWindowRect(native, &r));
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.bottom, 240);

    ASSERT_TRUE(MoveWindow(w, 60, 70, 200, 100, true));
    ASSERT_TRUE(::GetWindowRect(native, &r));
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right - r.left, 200);

    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(native));
    DestroyWindow(w);
    EXPECT_EQ(::FindWindowW(L"HOSTKIT_IOS", nullptr), nullptr);
}

TEST_F(WindowWin32Test,
       AClickThroughTheSystemArrivesAtTheClientPointAndTheRegionLetsOthersThrough) {
    HWND w = Make("VIGIL_TEST_CLICK", RECT{100, 100, 300, 200});
    ASSERT_NE(w, 0u);
    std::vector<uint32_t> pixels(200 * 100, 0xFF336699u);
    ASSERT_TRUE(PresentWindow(w, PixelView{pixels.data(), 200, 100}, nullptr));
    ASSERT_TRUE(SetForegroundWindow(w));

    ASSERT_TRUE(InjectClick(POINT{150, 130}));
    ASSERT_TRUE(PumpUntil([&] { return SeenMessage(WM_LBUTTONUP); }));
    std::erase_if(seen_, [](const Seen& s) { return s.message == WM_MOUSEMOVE; });
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(seen_[0].message, static_cast<uint32_t>(WM_LBUTTONDOWN));
    EXPECT_EQ(seen_[0].lParam, MAKELPARAM(50, 30));

    // Only the left half stays: a click on the right half is not ours, the next one on the left
    // is the first thing that arrives.
    RECT left{0, 0, 100, 100};
    ASSERT_TRUE(SetWindowRegion(w, std::span<const RECT>(&left, 1), true));
    ::HRGN probe = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(::FindWindowW(L"VIGIL_TEST_CLICK", nullptr), probe), SIMPLEREGION);
    ::DeleteObject(probe);
    seen_.clear();
    ASSERT_TRUE(InjectClick(POINT{260, 130}));
    ASSERT_TRUE(InjectClick(POINT{120, 180}));
    ASSERT_TRUE(PumpUntil([&] { return SeenMessage(WM_LBUTTONUP); }));
    std::erase_if(seen_, [](const Seen& s) { return s.message == WM_MOUSEMOVE; });
    EXPECT_EQ(seen_[0].lParam, MAKELPARAM(20, 80));
}

// A layered window's region cuts what the screen shows, as it does for plain windows: the
// pixels outside it show what lies beneath, whatever colour the program handed there.
TEST_F(WindowWin32Test, ALayeredWindowShowsNothingOutsideItsRegion) {
    HWND w = Make("VIGIL_TEST_LAYERED_REGION", RECT{400, 400, 600, 500}, WS_EX_LAYERED);
    ASSERT_NE(w, 0u);
    std::vector<uint32_t> pixels(200 * 100, 0xFFFF00FFu);
    ASSERT_TRUE(PresentWindow(w, PixelView{pixels.data(), 200, 100}, nullptr));
    ASSERT_TRUE(SetTimer(w, 9, 20)); // the loop below looks again at every tick
    HDC screen = ::GetDC(nullptr);
    auto shows = [&](int x, int y) { return ::GetPixel(screen, x, y) == RGB(255, 0, 255); };
    struct Case {
        const char* what;
        bool leftHalfOnly;
        bool leftShown, rightShown;
    };
    const Case cases[] = {
        {"the whole window", false, true, true},
        {"the region's left half after the pixels were handed", true, true, false},
        {"the whole window again once the region is gone", false, true, true},
    };
    for (const Case& c : cases) {
        RECT left{0, 0, 100, 100};
        if (c.leftHalfOnly)
            ASSERT_TRUE(SetWindowRegion(w, std::span<const RECT>(&left, 1), true));
        else
            ASSERT_TRUE(ResetWindowRegion(w, true));
        // The display takes the new shape and pixels a moment later.
        PumpUntil(
            [&] { return shows(450, 450) == c.leftShown && shows(550, 450) == c.rightShown; });
        EXPECT_EQ(shows(450, 450), c.leftShown) << c.what;
        EXPECT_EQ(shows(550, 450), c.rightShown) << c.what;
    }
    KillTimer(w, 9);
    ::ReleaseDC(nullptr, screen);
    DestroyWindow(w);
}

TEST_F(WindowWin32Test, TimersAndLeaveTrackingArriveAsMessages) {
    HWND w = Make("VIGIL_TEST_TIMER", RECT{100, 300, 300, 400});
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(SetTimer(w, 7, 30));
    ASSERT_TRUE(PumpUntil([&] { return SeenMessage(WM_TIMER); }));
    KillTimer(w, 7);
    EXPECT_EQ(seen_[0].wParam, 7u);

    ASSERT_TRUE(InjectPointerMove(POINT{150, 350}));
    ASSERT_TRUE(PumpUntil([&] { return SeenMessage(WM_MOUSEMOVE); }));
    ASSERT_TRUE(TrackMouseEvent(TRACKMOUSEEVENT{TME_LEAVE, w}));
    ASSERT_TRUE(InjectPointerMove(POINT{600, 600}));
    EXPECT_TRUE(PumpUntil([&] { return SeenMessage(WM_MOUSELEAVE); }));
}

TEST_F(WindowWin32Test, TheTaskbarWindowSetsTheWorkArea) {
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(width, 0);
    ::HWND bar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    ::HWND made = nullptr;
    if (!bar || !::IsWindowVisible(bar)) {
        // A taskbar of our own along the bottom edge, as the shell keeps one.
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Shell_TrayWnd";
        ::RegisterClassW(&wc);
        made = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP | WS_VISIBLE, 0,
                                 height - 40, width, 40, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(made, nullptr);
        bar = made;
    }
    ::RECT b;
    ASSERT_TRUE(::GetWindowRect(bar, &b));
    RECT area;
    ASSERT_TRUE(GetWorkArea(&area));
    if (b.right - b.left >= b.bottom - b.top && b.top > 0) {
        EXPECT_EQ(area.bottom, b.top);
        EXPECT_EQ(area.top, 0);
        RECT taskbar;
        ASSERT_TRUE(GetTaskbarRect(&taskbar));
        EXPECT_EQ(taskbar.top, b.top);
    }
    EXPECT_LT(area.bottom - area.top, height) << "the taskbar's strip is left out";
    if (made)
        ::DestroyWindow(made);
}

TEST_F(WindowWin32Test, TheTrayIconIsTheSystemsAndItsCallbackReachesTheWindow) {
    HWND w = Make("VIGIL_TEST_TRAY", RECT{0, 0, 10, 10});
    ASSERT_NE(w, 0u);
    NOTIFYICONDATA d;
    d.window = w;
    d.id = 1;
    d.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.callbackMessage = WM_USER + 20;
    d.tip = u"vigil";
    ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, d));
    d.flags = NIF_INFO;
    d.info = u"balloon";
    d.infoTitle = u"title";
    d.timeout = 3000;
    EXPECT_TRUE(ShellNotifyIcon(NIM_MODIFY, d));
    EXPECT_TRUE(GetTrayState().icons.at(0).balloonShown);

    // The system delivers the icon's callback to the system window; it arrives as ours.
    ::HWND native = ::FindWindowW(L"VIGIL_TEST_TRAY", nullptr);
    ASSERT_NE(native, nullptr);
    ::PostMessageW(native, WM_USER + 20, 1, WM_LBUTTONUP);
    ASSERT_TRUE(PumpUntil([&] { return SeenMessage(WM_USER + 20); }));
    EXPECT_EQ(seen_.back().wParam, 1u);
    EXPECT_EQ(seen_.back().lParam, WM_LBUTTONUP);
    EXPECT_TRUE(ShellNotifyIcon(NIM_DELETE, d));
}

// Another program with a "HOSTKIT_TV" window, started as a user starts one, reports what its
// window gets into a file.
TEST_F(WindowWin32Test, AnotherProgramsWindowIsFoundAndMessagedThroughTheSystem) {
    testsupport::TempDir dir;
    std::string report = dir / "peer.txt";
    ProcessHandle peer = StartProcess(QuoteArgument(VIGIL_TEST_WINDOW_PEER) + " HOSTKIT_TV " +
                                      QuoteArgument(report));
    ASSERT_TRUE(peer.valid());
    auto lines = [&] {
        std::vector<std::string> out;
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    auto awaitLines = [&](size_t n) {
        for (int i = 0; i < 500 && lines().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // a file has no wait
        return lines();
    };
    ASSERT_EQ(awaitLines(1).at(0), "ready");

    HWND tv = FindWindow("HOSTKIT_TV");
    ASSERT_NE(tv, 0u);
    EXPECT_FALSE(IsOwnWindow(tv));
    uint32_t pid = 0;
    GetWindowThreadProcessId(tv, &pid);
    EXPECT_EQ(pid, static_cast<uint32_t>(peer.pid));

    // The host-window messages travel with their numbers and arguments.
    ASSERT_TRUE(PostMessage(tv, 11264, 1, 2));
    EXPECT_EQ(awaitLines(2).at(1), "11264 1 2");
    EXPECT_EQ(SendMessage(tv, WM_USER + 6, 40, 2), 42);
    EXPECT_EQ(awaitLines(3).at(2), std::to_string(WM_USER + 6) + " 40 2");

    // The other way: the peer finds our window by its class and posts to it.
    HWND own = Make("HOSTKIT_IOS", RECT{0, 0, 20, 20});
    ASSERT_NE(own, 0u);
    ASSERT_TRUE(PostMessage(tv, WM_USER + 9, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return SeenMessage(WM_USER + 7); }));
    // A handle handed over as a number (as the installer names its window on the suite's
    // command line) addresses the same window: the peer posts to the number it got.
    EXPECT_EQ(tv, reinterpret_cast<HWND>(::FindWindowW(L"HOSTKIT_TV", nullptr)));
    seen_.clear();
    ASSERT_TRUE(PostMessage(tv, WM_USER + 8, own, 0));
    ASSERT_TRUE(PumpUntil([&] { return SeenMessage(WM_USER + 7); }));

    ASSERT_TRUE(TerminateProcess(peer, 1));
    WaitForProcess(peer, 5000);
    EXPECT_EQ(FindWindow("HOSTKIT_TV"), 0u);
    GetWindowThreadProcessId(tv, &pid);
    EXPECT_EQ(pid, 0u);
    SetLastError(0);
    EXPECT_FALSE(PostMessage(tv, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

} // namespace
} // namespace platform
