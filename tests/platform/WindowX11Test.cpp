/*
 * Runs the window layer against a private Xvfb server and checks, through a second plain Xlib
 * connection (probe), what any other X client would see: size, visual, class, icon and state
 * properties, the bounding shape, mapping of empty and parked windows, and moves. Each test opens
 * the layer's display in SetUp, creates windows with Make, whose procedure records every message
 * into seen, then injects input and pumps the layer's loop with RunUntil until a condition holds
 * or a watchdog timer fires. FakeWindowManager and NotificationServer play a window manager on the
 * probe connection and a notification service on a private session bus, so tests can check the
 * requests the layer sends them.
 */
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <systemd/sd-bus.h>
#include <thread>
#include <vector>

#include "platform/Automation.h"
#include "platform/Display.h"
#include "platform/Tray.h"
#include "platform/Window.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

namespace {

using namespace platform;

// Timer id of RunUntil's five-second deadline; kWatchdog + 1 is its 10 ms re-check tick, so the
// test's own timer id (5) never matches either.
constexpr uintptr_t kWatchdog = 0xD0D0;

// One call of a test window's procedure, kept in arrival order in seen.
struct Seen {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

class X11WindowTest : public ::testing::Test {
protected:
    // Without an Xvfb binary the test is skipped before any state is touched, which is why
    // TearDown checks probe for null.
    void SetUp() override {
        if (!server.available())
            GTEST_SKIP() << "no Xvfb binary";
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        // Drops messages left over from an earlier test before this test's display opens.
        ResetMessageQueue();
        DisplayOptions o;
        o.displayName = server.display();
        ASSERT_EQ(OpenDisplay(o), DisplayKind::X11);
        // An independent client connection to the same server, used to look at the layer's windows
        // from outside and to act as tray manager, compositor or window manager.
        probe = XOpenDisplay(server.display().c_str());
        ASSERT_NE(probe, nullptr);
    }
    void TearDown() override {
        CloseDisplay();
        ResetMessageQueue();
        if (probe)
            XCloseDisplay(probe);
    }

    // Windows are created with no style and appear only after ShowWindow. The procedure reads
    // captionHeight at each hit test, not when Make runs: with the default 0 no client row lies
    // above it, so every point is client; with 30 and a window at (100,100), a press at (150,110)
    // becomes client (50,10), and 10 < 30 gives HTCAPTION.
    HWND Make(RECT r, uint32_t exStyle, const char* className = "VIGIL_TEST") {
        WindowOptions o;
        o.className = className;
        o.x = r.left;
        o.y = r.top;
        o.width = RectWidth(r);
        o.height = RectHeight(r);
        o.exStyle = exStyle;
        o.proc = [this](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT {
            seen.push_back(Seen{m, wp, lp});
            // Only the deadline timer ends the wait; the 10 ms tick also arrives here as WM_TIMER
            // but merely wakes the loop.
            if (m == WM_TIMER && wp == kWatchdog)
                timedOut = true;
            if (m == WM_NCHITTEST) {
                POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                ScreenToClient(w, &p);
                return p.y < captionHeight ? HTCAPTION : HTCLIENT;
            }
            return DefWindowProc(w, m, wp, lp);
        };
        return CreateWindow(o);
    }
    // Runs the loop until `done` holds; false after 5 s. The condition is looked at after every
    // message and every 10 ms (some events change state without a message).
    bool RunUntil(HWND w, const std::function<bool()>& done) {
        // Cleared so an expiry in an earlier run does not end this one at once.
        timedOut = false;
        SetTimer(w, kWatchdog, 5000);
        // GetMessage returns at least every 10 ms, so done() is re-evaluated even when the awaited
        // state (such as IsCompositing) changes with no message for w.
        SetTimer(w, kWatchdog + 1, 10);
        MSG msg;
        while (!done() && !timedOut && GetMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Both timers go so neither fires into a later run; a tick already queued is only recorded
        // into seen.
        KillTimer(w, kWatchdog);
        KillTimer(w, kWatchdog + 1);
        // Returns done() rather than !timedOut, so a condition that becomes true on the last
        // message still counts.
        return done();
    }
    bool Saw(uint32_t message) const {
        for (const auto& s : seen)
            if (s.message == message)
                return true;
        return false;
    }
    // The pointer is into seen and stays valid only until seen grows, so callers read it before
    // pumping again.
    const Seen* First(uint32_t message) const {
        for (const auto& s : seen)
            if (s.message == message)
                return &s;
        return nullptr;
    }
    // The top-level X window whose WM_CLASS is the class name, as another client sees it.
    Window FindX(const char* className) {
        // Flushes the layer's requests so the server holds its windows before the probe looks.
        SyncDisplay();
        Window root = DefaultRootWindow(probe), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        // Only direct children of the root are walked, which finds top-level windows that nothing
        // has reparented; the first match wins and 0 means none.
        if (XQueryTree(probe, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XClassHint hint{};
                if (XGetClassHint(probe, children[i], &hint)) {
                    if (hint.res_class && std::string(hint.res_class) == className)
                        found = children[i];
                    XFree(hint.res_name);
                    XFree(hint.res_class);
                }
            }
            if (children)
                XFree(children);
        }
        return found;
    }
    XWindowAttributes Attributes(Window x) {
        SyncDisplay();
        // Zero-filled so a failed query returns zeros rather than garbage.
        XWindowAttributes a{};
        XGetWindowAttributes(probe, x, &a);
        return a;
    }
    // Reads the bounding shape as the server keeps it; for a window with no shape set the X Shape
    // extension reports the window's own rectangle, so Covers works either way.
    std::vector<XRectangle> Shape(Window x) {
        SyncDisplay();
        int count = 0, ordering = 0;
        XRectangle* rects = XShapeGetRectangles(probe, x, ShapeBounding, &count, &ordering);
        // When rects is null, count is 0 and the vector is empty.
        std::vector<XRectangle> out(rects, rects + count);
        if (rects)
            XFree(rects);
        return out;
    }
    // Rectangles are half-open: with {0,20,40,40} the point x = 39 is inside and x = 40 is not,
    // while {60,20,100,40} already covers x = 60.
    static bool Covers(const std::vector<XRectangle>& rects, int x, int y) {
        for (const auto& r : rects)
            if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height)
                return true;
        return false;
    }

    // Constructed before SetUp runs, which asks whether the server binary exists and started.
    testsupport::XvfbServer server;
    ::Display* probe = nullptr;
    std::vector<Seen> seen;
    bool timedOut = false;
    int captionHeight = 0;
};

// The rect {100,80,640,460} gives a 540 x 380 client at (100,80); the tool-window and topmost
// styles must show up as the two _NET_WM_STATE atoms checked at the end.
TEST_F(X11WindowTest, LayeredWindowAppearsWithItsSizeVisualAndClass) {
    HWND w = Make({100, 80, 640, 460}, WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    ASSERT_NE(w, 0u);
    std::vector<uint32_t> pixels(540 * 380, 0xFFFFFFFF);
    ASSERT_TRUE(PresentWindow(w, PixelView{pixels.data(), 540, 380, true}, nullptr));
    uint32_t icon[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    // Set after the window exists, yet the icon property must already be on it.
    SetApplicationIcon(PixelView{icon, 2, 2, false});
    ShowWindow(w, SW_SHOW);
    Window x = FindX("VIGIL_TEST");
    ASSERT_NE(x, 0u);
    XWindowAttributes a = Attributes(x);
    EXPECT_EQ(a.width, 540);
    EXPECT_EQ(a.height, 380);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 80);
    EXPECT_EQ(a.depth, 32) << "per-pixel alpha needs the ARGB visual";
    EXPECT_EQ(a.map_state, IsViewable);

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(probe, x, XInternAtom(probe, "_NET_WM_ICON", False), 0, 64, False,
                                 XA_CARDINAL, &type, &format, &count, &after, &data),
              Success);
    // Width, height and the 2 x 2 pixels: 2 + 4 = 6 items, so longs[5] is the last pixel, the
    // half-transparent one.
    ASSERT_EQ(count, 6u);
    auto* longs = reinterpret_cast<unsigned long*>(data);
    EXPECT_EQ(longs[0], 2u);
    EXPECT_EQ(longs[5] & 0xFFFFFFFFu, 0x80FFFFFFu); // format-32 items arrive as longs
    XFree(data);
    data = nullptr;
    ASSERT_EQ(XGetWindowProperty(probe, x, XInternAtom(probe, "_NET_WM_STATE", False), 0, 16, False,
                                 XA_ATOM, &type, &format, &count, &after, &data),
              Success);
    std::vector<Atom> states(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
    XFree(data);
    auto has = [&](const char* name) {
        Atom atom = XInternAtom(probe, name, False);
        return std::find(states.begin(), states.end(), atom) != states.end();
    };
    EXPECT_TRUE(has("_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(has("_NET_WM_STATE_SKIP_TASKBAR"));
}

// The four region rects form a 100 x 60 frame around a hole spanning x 40..59, y 20..39; every
// pixel has alpha 0x40 except the fully transparent top-left 10 x 10 block.
TEST_F(X11WindowTest, ShapeLeavesOutTheRegionsHolesAndTransparentPixels) {
    HWND w = Make({0, 0, 100, 60}, WS_EX_LAYERED);
    ShowWindow(w, SW_SHOW);
    // The region leaves out a 20 x 20 block at (40, 20), as a colour-key hole does.
    RECT region[] = {{0, 0, 100, 20}, {0, 20, 40, 40}, {60, 20, 100, 40}, {0, 40, 100, 60}};
    ASSERT_TRUE(SetWindowRegion(w, region, true));
    // The top-left 10 x 10 pixels are fully transparent.
    std::vector<uint32_t> pixels(100 * 60, 0x40000000);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pixels[y * 100 + x] = 0;
    // Presented after the region, so the shape must combine both the region and the pixels' alpha.
    ASSERT_TRUE(PresentWindow(w, PixelView{pixels.data(), 100, 60, false}, nullptr));
    Window x = FindX("VIGIL_TEST");
    ASSERT_NE(x, 0u);
    auto shape = Shape(x);
    // Read once: whether (5,5), a fully transparent pixel, is cut out depends on it, while
    // (15,15), only partly transparent, always stays.
    bool compositing = IsCompositing();
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{50, 30, false}, {45, 25, false}, {39, 30, true},     {60, 30, true},
                 {99, 59, true},  {15, 15, true},  {5, 5, compositing}};
    for (const auto& c : cases)
        EXPECT_EQ(Covers(shape, c.x, c.y), c.inside) << c.x << "," << c.y;

    // A compositing manager starts: it blends transparent pixels, so they are no longer cut out.
    ASSERT_FALSE(compositing);
    // Owning the _NET_WM_CM_S0 selection is how a compositing manager announces itself on screen
    // 0; no message goes to w, so RunUntil's 10 ms tick is what notices the change.
    Window cm = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(probe, XInternAtom(probe, "_NET_WM_CM_S0", False), cm, CurrentTime);
    XSync(probe, False);
    ASSERT_TRUE(RunUntil(w, [] { return IsCompositing(); }));
    shape = Shape(x);
    EXPECT_TRUE(Covers(shape, 5, 5));
    EXPECT_FALSE(Covers(shape, 50, 30)) << "the region still counts";

    // With the region gone the hole closes and (50,30) is covered again.
    ASSERT_TRUE(ResetWindowRegion(w, true));
    shape = Shape(x);
    EXPECT_TRUE(Covers(shape, 50, 30));
}

// Window at (200,150), click at (237,211): client point (37,61), carried in both the down and the
// up message.
TEST_F(X11WindowTest, ClicksArriveAtTheirClientPoint) {
    HWND w = Make({200, 150, 400, 300}, WS_EX_LAYERED);
    std::vector<uint32_t> pixels(200 * 150, 0xFFFFFFFF);
    ShowWindow(w, SW_SHOW);
    PresentWindow(w, PixelView{pixels.data(), 200, 150, false}, nullptr);
    // The server must have the mapped window before the click, or the click would meet whatever
    // lies below.
    SyncDisplay();
    ASSERT_TRUE(InjectClick(POINT{237, 211}));
    ASSERT_TRUE(RunUntil(w, [&] { return Saw(WM_LBUTTONUP); }));
    const Seen* down = First(WM_LBUTTONDOWN);
    const Seen* up = First(WM_LBUTTONUP);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->lParam, MAKELPARAM(37, 61));
    EXPECT_EQ(down->wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(up->lParam, MAKELPARAM(37, 61));
    EXPECT_EQ(GetFocus(), w) << "the click activated the window";
}

// Steps run in order and seen is never cleared, so First finds the earliest message of each kind.
// Window at (100,100), pointer at (150,170): the move carries client (50,70), while the wheel
// carries the screen point (150,170) and one notch of WHEEL_DELTA in wParam's high word.
TEST_F(X11WindowTest, PointerWheelKeysAndLeavingArriveAsMessages) {
    HWND w = Make({100, 100, 300, 250}, 0);
    ShowWindow(w, SW_SHOW);
    SyncDisplay();
    struct Step {
        const char* what;
        std::function<void()> act;
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
    } steps[] = {
        {"move",
         [] {
             InjectPointerMove({150, 170});
         },
         WM_MOUSEMOVE, 0, MAKELPARAM(50, 70)},
        {"wheel", [] { InjectWheel(1); }, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
         MAKELPARAM(150, 170)},
        {"key", [] { InjectKey('Q', true); }, WM_KEYDOWN, 'Q', 1},
        {"its character", [] {}, WM_CHAR, 'q', 1},
        {"key up", [] { InjectKey('Q', false); }, WM_KEYUP, 'Q', static_cast<LPARAM>(0xC0000001u)},
        {"leave",
         [w] {
             // Leave tracking is requested first, then the pointer goes outside the window at
             // (600,600).
             TrackMouseEvent(TRACKMOUSEEVENT{TME_LEAVE, w});
             InjectPointerMove({600, 600});
         },
         WM_MOUSELEAVE, 0, 0},
    };
    for (auto& step : steps) {
        step.act();
        ASSERT_TRUE(RunUntil(w, [&] { return Saw(step.message); })) << step.what;
        const Seen* got = First(step.message);
        EXPECT_EQ(got->wParam, step.wParam) << step.what;
        EXPECT_EQ(got->lParam, step.lParam) << step.what;
    }
}

// No window manager runs, so the layer moves the window itself: the press at (150,110) is on the
// 30-row caption, the pointer then moves by (+30,+50), and the 200 x 100 window must end at
// (130,150)-(330,250).
TEST_F(X11WindowTest, PressOnCaptionMovesTheWindow) {
    captionHeight = 30;
    HWND w = Make({100, 100, 300, 200}, 0);
    ShowWindow(w, SW_SHOW);
    SyncDisplay();
    InjectPointerMove({150, 110});
    InjectButton(MouseButton::Left, true);
    ASSERT_TRUE(RunUntil(w, [&] { return Saw(WM_NCLBUTTONDOWN); }));
    InjectPointerMove({180, 160});
    RECT r{};
    // Waits for the position because the move follows the pointer event through the loop, not at
    // once.
    ASSERT_TRUE(RunUntil(w, [&] { return GetWindowRect(w, &r) && r.left == 130; }));
    InjectButton(MouseButton::Left, false);
    // Flushes the release and handles what it caused before the X position is compared.
    SyncDisplay();
    DispatchPending();
    EXPECT_EQ(r, (RECT{130, 150, 330, 250}));
    Window x = FindX("VIGIL_TEST");
    XWindowAttributes a = Attributes(x);
    EXPECT_EQ(a.x, 130);
    EXPECT_EQ(a.y, 150);
}

TEST_F(X11WindowTest, TimerFires) {
    HWND w = Make({0, 0, 10, 10}, 0);
    ASSERT_TRUE(SetTimer(w, 5, 20));
    EXPECT_TRUE(RunUntil(w, [&] {
        // any_of with the id, because the watchdog's ticks are recorded as WM_TIMER too.
        return std::any_of(seen.begin(), seen.end(),
                           [](const Seen& s) { return s.message == WM_TIMER && s.wParam == 5; });
    }));
}

TEST_F(X11WindowTest, EmptyAndParkedWindowsAreNotMapped) {
    // Zero width and height: X allows no zero-sized window, so the X window is 1 wide and stays
    // unmapped even after ShowWindow.
    HWND empty = Make({10, 10, 10, 10}, 0, "VIGIL_EMPTY");
    ShowWindow(empty, SW_SHOW);
    Window x = FindX("VIGIL_EMPTY");
    ASSERT_NE(x, 0u);
    EXPECT_EQ(Attributes(x).width, 1);
    EXPECT_EQ(Attributes(x).map_state, IsUnmapped);

    HWND w = Make({50, 60, 150, 160}, 0);
    ShowWindow(w, SW_SHOW);
    Window y = FindX("VIGIL_TEST");
    EXPECT_EQ(Attributes(y).map_state, IsViewable);
    // Parking at (-10000,-10000) unmaps the X window, while GetWindowRect still reports the
    // coordinates the program set.
    MoveWindow(w, -10000, -10000, 100, 100, false);
    EXPECT_EQ(Attributes(y).map_state, IsUnmapped);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, -10000) << "the parked position is what the program set";
    // Moving back on screen maps it again at the new place.
    MoveWindow(w, 70, 80, 100, 100, true);
    XWindowAttributes a = Attributes(y);
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(a.x, 70);
    EXPECT_EQ(a.y, 80);
}

// The session bus points at a socket nothing listens on and no tray manager owns the tray
// selection, so the icon cannot dock and the balloon has no notification service to reach.
TEST_F(X11WindowTest, MinimiseToTrayWithoutTrayManagerKeepsTheWindowReachable) {
    testsupport::TempDir dir; // a session bus address where nothing listens
    testsupport::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.path() + "/none");
    HWND w = Make({50, 60, 150, 160}, WS_EX_TOOLWINDOW);
    ShowWindow(w, SW_SHOW);
    NOTIFYICONDATA icon;
    icon.window = w;
    icon.id = 1024;
    icon.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.callbackMessage = 2048;
    icon.tip = u"running";
    ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, icon));
    // Nothing owns the tray selection, so the icon stays undocked.
    EXPECT_FALSE(GetTrayState().icons.at(0).docked);
    icon.flags = NIF_INFO;
    icon.info = u"still running";
    icon.timeout = 3000;
    EXPECT_TRUE(ShellNotifyIcon(NIM_MODIFY, icon)) << "no session bus is no failure";

    MoveWindow(w, -10000, -10000, 100, 100, false);
    Window x = FindX("VIGIL_TEST");
    // Nothing could bring an unmapped window back here (no tray, no window manager).
    EXPECT_EQ(Attributes(x).map_state, IsViewable);
    // Parked and iconic, yet still mapped; the simulated tray click must still deliver the icon's
    // callback, and moving back clears the iconic state.
    EXPECT_TRUE(IsIconic(w));
    ASSERT_TRUE(InjectTrayClick(w, 1024, WM_LBUTTONDOWN));
    ASSERT_TRUE(RunUntil(w, [&] { return Saw(2048); }));
    MoveWindow(w, 50, 60, 100, 100, true);
    EXPECT_FALSE(IsIconic(w));
    XWindowAttributes a = Attributes(x);
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(a.x, 50);
}

TEST_F(X11WindowTest, IconDocksWhenATrayManagerRuns) {
    // A minimal tray manager: owns the selection and takes dock requests.
    Window manager = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(probe, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(probe, selection, manager, CurrentTime);
    XSync(probe, False);
    HWND w = Make({50, 60, 150, 160}, 0);
    ShowWindow(w, SW_SHOW);
    NOTIFYICONDATA icon;
    icon.window = w;
    icon.id = 7;
    icon.flags = NIF_MESSAGE | NIF_ICON;
    icon.callbackMessage = WM_USER + 1;
    ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, icon));
    EXPECT_TRUE(GetTrayState().icons.at(0).docked);
    SyncDisplay();
    XEvent e;
    Atom opcode = XInternAtom(probe, "_NET_SYSTEM_TRAY_OPCODE", False);
    bool docked = false;
    // Client messages sent to the manager window arrive on the probe connection; data.l[1] == 0 is
    // the tray protocol's dock request and data.l[2] the icon window to embed. XNextEvent blocks
    // until it comes.
    while (!docked) {
        XNextEvent(probe, &e); // the request is already on its way
        docked = e.type == ClientMessage && e.xclient.message_type == opcode &&
                 e.xclient.data.l[1] == 0 && e.xclient.data.l[2] != 0;
    }
    Window iconWindow = static_cast<Window>(e.xclient.data.l[2]);
    // Parking the window now takes it off the screen: the tray brings it back.
    MoveWindow(w, -10000, -10000, 100, 100, false);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(Attributes(FindX("VIGIL_TEST")).map_state, IsUnmapped);
    // A click on the icon reaches the window as its callback message.
    XMapWindow(probe, iconWindow);
    XSync(probe, False);
    XWindowAttributes a = Attributes(iconWindow);
    (void)a;
    InjectClick(POINT{5, 5}, MouseButton::Right);
    // The callback carries the icon id 7 in wParam and the mouse message in lParam.
    ASSERT_TRUE(RunUntil(w, [&] {
        for (const auto& s : seen)
            if (s.message == WM_USER + 1 && s.lParam == WM_RBUTTONDOWN && s.wParam == 7)
                return true;
        return false;
    }));
    ASSERT_TRUE(ShellNotifyIcon(NIM_DELETE, icon));
}

// Just enough of a window manager on the probe connection: it maps and configures what it is
// asked to, says it supports pointer moves, and records the client messages sent to the root.
class FakeWindowManager {
public:
    // Selecting SubstructureRedirectMask on the root makes this connection the window manager:
    // other clients' map and configure requests on top-level windows come here as events instead
    // of taking effect. The check property on both the root and the check window announces a
    // running window manager, and _NET_SUPPORTED lists only _NET_WM_MOVERESIZE.
    explicit FakeWindowManager(::Display* d) : d_(d) {
        Window root = DefaultRootWindow(d_);
        XSelectInput(d_, root, SubstructureRedirectMask | SubstructureNotifyMask);
        check_ = XCreateSimpleWindow(d_, root, 0, 0, 1, 1, 0, 0, 0);
        Atom checkAtom = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False);
        for (Window on : {root, check_})
            XChangeProperty(d_, on, checkAtom, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&check_), 1);
        Atom supported[] = {XInternAtom(d_, "_NET_WM_MOVERESIZE", False)};
        XChangeProperty(d_, root, XInternAtom(d_, "_NET_SUPPORTED", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(supported), 1);
        XSync(d_, False);
    }
    // Handles what has arrived so far.
    void Serve() {
        // The sync brings everything sent so far into the local queue; XPending then handles only
        // that and never blocks.
        XSync(d_, False);
        while (XPending(d_)) {
            XEvent e;
            XNextEvent(d_, &e);
            if (e.type == MapRequest) {
                // Every map request is granted unchanged.
                XMapWindow(d_, e.xmaprequest.window);
            } else if (e.type == ConfigureRequest) {
                XWindowChanges c{};
                c.x = e.xconfigurerequest.x;
                c.y = e.xconfigurerequest.y;
                c.width = e.xconfigurerequest.width;
                c.height = e.xconfigurerequest.height;
                c.stack_mode = e.xconfigurerequest.detail;
                // Geometry and stacking are granted as asked; CWSibling is dropped because no
                // sibling is copied into c.
                XConfigureWindow(d_, e.xconfigurerequest.window,
                                 e.xconfigurerequest.value_mask & ~CWSibling, &c);
            } else if (e.type == ClientMessage) {
                // Client messages other clients send to the root arrive here through the redirect
                // selection and are kept for Find.
                messages.push_back(e.xclient);
            }
        }
        // Makes the grants take effect before the test looks.
        XSync(d_, False);
    }
    // Moves a window as a user dragging it would, telling it where it went.
    void Move(Window w, int x, int y) {
        // Besides moving it, a window manager tells the client its new place with a synthetic
        // ConfigureNotify sent to the window; width and height are copied from its current
        // attributes.
        XMoveWindow(d_, w, x, y);
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = w;
        e.xconfigure.window = w;
        e.xconfigure.x = x;
        e.xconfigure.y = y;
        XWindowAttributes a{};
        XGetWindowAttributes(d_, w, &a);
        e.xconfigure.width = a.width;
        e.xconfigure.height = a.height;
        XSendEvent(d_, w, False, StructureNotifyMask, &e);
        XSync(d_, False);
    }
    // Returns the first message of that type; the pointer stays valid only until a later Serve
    // adds more.
    const XClientMessageEvent* Find(const char* type) {
        Atom atom = XInternAtom(d_, type, False);
        for (const auto& m : messages)
            if (m.message_type == atom)
                return &m;
        return nullptr;
    }
    std::vector<XClientMessageEvent> messages;

private:
    ::Display* d_;
    Window check_ = 0;
};

TEST_F(X11WindowTest, WithAWindowManagerMovesAndTrayFallbackGoThroughIt) {
    // The probe turns window manager before the window is made, so its map goes through Serve.
    FakeWindowManager wm(probe);
    captionHeight = 30;
    HWND w = Make({100, 100, 300, 200}, WS_EX_TOOLWINDOW);
    ShowWindow(w, SW_SHOW);
    SyncDisplay();
    wm.Serve();
    Window x = FindX("VIGIL_TEST");
    ASSERT_EQ(Attributes(x).map_state, IsViewable);

    // A press on the caption hands the move to the window manager.
    InjectPointerMove({150, 110});
    InjectButton(MouseButton::Left, true);
    ASSERT_TRUE(RunUntil(w, [&] { return Saw(WM_NCLBUTTONDOWN); }));
    SyncDisplay();
    wm.Serve();
    // The press on the caption is handed over: the request names the X window, the pointer's root
    // point (150,110) and the move direction.
    const XClientMessageEvent* move = wm.Find("_NET_WM_MOVERESIZE");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->window, x);
    EXPECT_EQ(move->data.l[0], 150);
    EXPECT_EQ(move->data.l[1], 110);
    EXPECT_EQ(move->data.l[2], 8) << "a move, not a resize";
    // Only the window manager's notice tells the layer where the window went: (220,230), keeping
    // the 200 x 100 size.
    wm.Move(x, 220, 230);
    RECT r{};
    ASSERT_TRUE(RunUntil(w, [&] { return GetWindowRect(w, &r) && r.left == 220; }));
    EXPECT_EQ(r, (RECT{220, 230, 420, 330}));
    InjectButton(MouseButton::Left, false);

    // Minimise to a tray that does not exist: iconified through the window manager, and the
    // window manager's restore counts as a click on the icon.
    NOTIFYICONDATA icon;
    icon.window = w;
    icon.id = 1024;
    icon.flags = NIF_MESSAGE | NIF_ICON;
    icon.callbackMessage = 2048;
    ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, icon));
    MoveWindow(w, -10000, -10000, 200, 100, false);
    EXPECT_TRUE(IsIconic(w));
    SyncDisplay();
    wm.Serve();
    // Parking with no tray asks the window manager to iconify through the ICCCM WM_CHANGE_STATE
    // request.
    const XClientMessageEvent* change = wm.Find("WM_CHANGE_STATE");
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->data.l[0], IconicState);
    // The probe's own map requests are not redirected to itself, so unmapping and mapping act at
    // once, as a real window manager's iconify and restore would.
    XUnmapWindow(probe, x); // iconified
    XSync(probe, False);
    XMapWindow(probe, x); // given back by the user
    XSync(probe, False);
    // The restore must come back as a left-button press on icon 1024, delivered as callback 2048,
    // and end the iconic state.
    ASSERT_TRUE(RunUntil(w, [&] {
        for (const auto& s : seen)
            if (s.message == 2048 && s.wParam == 1024 && s.lParam == WM_LBUTTONDOWN)
                return true;
        return false;
    }));
    EXPECT_FALSE(IsIconic(w));
}

// A private session bus with a notification server that records what it is asked.
class NotificationServer {
public:
    struct Call {
        std::string method;
        std::string app, summary, body;
        uint32_t id = 0;
        int32_t timeout = 0;
    };

    // Without a dbus-daemon binary the object stays unavailable and the test is skipped; every
    // other failure leaves ready_ false.
    explicit NotificationServer(const std::string& folder) {
        binary_ = testsupport::XvfbServer::Find("dbus-daemon");
        if (binary_.empty())
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string address = "unix:path=" + folder + "/bus";
        pid_ = fork();
        // The child starts the bus daemon; if exec fails, _exit(127) ends the child and the
        // parent's read returns 0.
        if (pid_ == 0) {
            close(fds[0]);
            std::string print = "--print-address=" + std::to_string(fds[1]);
            std::string listen = "--address=" + address;
            execl(binary_.c_str(), "dbus-daemon", "--session", "--nofork", print.c_str(),
                  listen.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent closes its copy of the write end so read sees end-of-file if the child exits;
        // otherwise read blocks until the daemon prints its address.
        close(fds[1]);
        char buffer[256] = {};
        ssize_t n = read(fds[0], buffer, sizeof buffer - 1); // the address, once it listens
        close(fds[0]);
        if (n <= 0)
            return;
        // Set for the whole process, so both sd_bus_open_user below and the layer's notification
        // calls connect to this bus.
        env_ = std::make_unique<testsupport::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address);
        if (sd_bus_open_user(&bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", kTable, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0)
            return;
        // Set only after the object is registered and the name is owned.
        ready_ = true;
        // The bus connection belongs to this thread from here on.
        thread_ = std::thread([this] {
            while (!stop_) {
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                // Waits at most 20 ms (the argument is in microseconds), so stop_ is noticed soon
                // after the destructor sets it.
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    ~NotificationServer() {
        // The thread is stopped and joined before the bus it uses is released; only then is the
        // daemon ended and reaped.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (bus_)
            sd_bus_flush_close_unref(bus_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool available() const { return !binary_.empty(); }
    bool ready() const { return ready_; }
    // Returns a copy under the lock, so the test never reads calls_ while the server thread writes
    // it.
    std::vector<Call> calls() {
        std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }

private:
    // Reads the application name, replaces id, icon, summary and body, skips the actions and
    // hints, then reads the timeout. The strings belong to m and are copied into Call before it is
    // freed. A replaces id of 0 takes the next number: the first Notify gets 1 and a second with
    // replaces 1 keeps 1.
    static int OnNotify(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* server = static_cast<NotificationServer*>(self);
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        uint32_t replaces = 0;
        int32_t timeout = 0;
        if (sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body) < 0 ||
            sd_bus_message_skip(m, "asa{sv}") < 0 || sd_bus_message_read(m, "i", &timeout) < 0)
            return -EINVAL;
        std::lock_guard<std::mutex> guard(server->lock_);
        uint32_t id = replaces ? replaces : ++server->next_;
        server->calls_.push_back(Call{"Notify", app, summary, body, id, timeout});
        return sd_bus_reply_method_return(m, "u", id);
    }
    // Records the closed id and sends an empty reply.
    static int OnClose(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* server = static_cast<NotificationServer*>(self);
        uint32_t id = 0;
        if (sd_bus_message_read(m, "u", &id) < 0)
            return -EINVAL;
        std::lock_guard<std::mutex> guard(server->lock_);
        server->calls_.push_back(Call{"CloseNotification", "", "", "", id, 0});
        return sd_bus_reply_method_return(m, "");
    }
    // Declares the two methods with their D-Bus signatures; Notify answers with the notification
    // id.
    static constexpr sd_bus_vtable kTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("CloseNotification", "u", "", OnClose, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};

    std::string binary_;
    pid_t pid_ = -1;
    std::unique_ptr<testsupport::ScopedEnv> env_;
    sd_bus* bus_ = nullptr;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_; // calls_ is written by the server thread and read by the test
    std::vector<Call> calls_;
    // Pre-incremented, so ids handed out start at 1; guarded by lock_ with calls_.
    uint32_t next_ = 0;
};

TEST_F(X11WindowTest, BalloonIsADesktopNotification) {
    testsupport::TempDir dir;
    // Declared after dir, so the server and its daemon end before the folder holding the bus
    // socket is removed.
    NotificationServer server(dir.path());
    if (!server.available())
        GTEST_SKIP() << "no dbus-daemon binary";
    ASSERT_TRUE(server.ready());
    HWND w = Make({0, 0, 10, 10}, 0);
    // With no balloon title, this text is what the summary and application name must show.
    SetWindowText(w, u"Installer");
    NOTIFYICONDATA icon;
    icon.window = w;
    icon.id = 1024;
    icon.flags = NIF_MESSAGE | NIF_ICON;
    icon.callbackMessage = 2048;
    ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, icon));
    icon.flags = NIF_MESSAGE | NIF_INFO;
    // A non-ASCII body that must reach the server as the same UTF-8 text.
    icon.info = u"正在运行中";
    icon.timeout = 3000;
    icon.infoFlags = NIIF_INFO;
    ASSERT_TRUE(ShellNotifyIcon(NIM_MODIFY, icon));
    ASSERT_TRUE(ShellNotifyIcon(NIM_MODIFY, icon)) << "shown again: replaces the first";
    // An empty balloon text must close the shown notification, by the id the server handed out.
    icon.info.clear();
    ASSERT_TRUE(ShellNotifyIcon(NIM_MODIFY, icon));
    // Read with no pumping or wait, so all three requests must reach the server before their
    // ShellNotifyIcon calls return.
    auto calls = server.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "Notify");
    EXPECT_EQ(calls[0].app, "Installer");
    EXPECT_EQ(calls[0].summary, "Installer") << "an empty balloon title takes the program's";
    EXPECT_EQ(calls[0].body, "正在运行中");
    EXPECT_EQ(calls[0].timeout, 3000);
    EXPECT_EQ(calls[1].id, calls[0].id);
    EXPECT_EQ(calls[2].method, "CloseNotification");
    EXPECT_EQ(calls[2].id, calls[0].id);
}

} // namespace
