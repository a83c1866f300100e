/*
 * Tests the window layer on a headless display by creating windows whose procedure records every
 * message, acting on them and then checking what arrived. SetUp empties the message queue and
 * opens a headless display with a tray, and TearDown closes it and empties the queue again. Make
 * builds each window with a procedure that appends every call to seen_ and answers WM_NCHITTEST
 * from clientArea_ and hit_. A test usually clears seen_, acts (shows, moves, injects input, sets
 * timers) and then pumps with DispatchPending or GetMessage. It then filters seen_ with Messages
 * or Numbers. Messages posted rather than sent reach seen_ only after such a pump.
 */
#include <gtest/gtest.h>

#include <functional>
#include <png.h>
#include <thread>
#include <vector>

#include "platform/Automation.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Tray.h"
#include "platform/Window.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// `tray` decides whether the headless display offers a tray; SetUp turns it on, and the tray-less
// test reopens with it off.
DisplayOptions Headless(bool tray) {
    DisplayOptions o;
    o.forceHeadless = true;
    o.headlessTray = tray;
    return o;
}

// One call of the window procedure, as received; seen_ keeps these in arrival order.
struct Seen {
    HWND window;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

class HeadlessWindowTest : public ::testing::Test {
protected:
    // The queue is reset before opening so that nothing left by an earlier test is dispatched into
    // this one; a failed open stops the test before any window exists.
    void SetUp() override {
        ResetMessageQueue();
        ASSERT_EQ(OpenDisplay(Headless(true)), DisplayKind::Headless);
    }
    // The second reset drops anything posted while the display closes.
    void TearDown() override {
        CloseDisplay();
        ResetMessageQueue();
    }

    // A window that records every message and answers WM_NCHITTEST with `hit_` (HTCLIENT inside
    // `clientArea_` when one is given).
    HWND Make(RECT r, uint32_t exStyle = 0, HWND owner = 0, uint32_t classStyle = 0) {
        WindowOptions o;
        o.className = "TEST_WINDOW";
        o.x = r.left;
        o.y = r.top;
        o.width = RectWidth(r);
        o.height = RectHeight(r);
        o.exStyle = exStyle;
        o.owner = owner;
        o.classStyle = classStyle;
        // The lambda captures `this`, so it reads hit_ and clientArea_ when each message arrives,
        // and a test may change them after the window exists. Messages sent during CreateWindow
        // are recorded too.
        o.proc = [this](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT {
            seen_.push_back(Seen{w, m, wp, lp});
            if (m == WM_NCHITTEST) {
                // The hit-test lParam holds screen coordinates; they are turned into client ones
                // before being compared with clientArea_.
                POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                ScreenToClient(w, &p);
                return PtInRect(clientArea_, p) ? HTCLIENT : hit_;
            }
            return DefWindowProc(w, m, wp, lp);
        };
        HWND h = CreateWindow(o);
        EXPECT_NE(h, 0u);
        return h;
    }
    // Both bounds are inclusive, and arrival order is kept.
    std::vector<Seen> Messages(uint32_t first, uint32_t last) const {
        std::vector<Seen> out;
        for (const auto& s : seen_)
            if (s.message >= first && s.message <= last)
                out.push_back(s);
        return out;
    }
    // Yields the numbers in arrival order; a number listed twice in `kinds` is reported twice.
    std::vector<uint32_t> Numbers(std::initializer_list<uint32_t> kinds) const {
        std::vector<uint32_t> out;
        for (const auto& s : seen_)
            for (uint32_t k : kinds)
                if (s.message == k)
                    out.push_back(s.message);
        return out;
    }

    std::vector<Seen> seen_;
    int hit_ = HTCLIENT;
    // The default area covers any window, so every point hits HTCLIENT until a test narrows it.
    RECT clientArea_{-100000, -100000, 100000, 100000};
};

TEST_F(HeadlessWindowTest, CreateMoveShowAndHideSendTheirMessages) {
    // {100, 50, 300, 200} gives a 200 by 150 window at 100,50.
    HWND w = Make({100, 50, 300, 200});
    EXPECT_EQ(Numbers({WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<uint32_t>{WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_FALSE(IsWindowVisible(w));
    seen_.clear();

    // The result is the earlier visibility: false here for a hidden window, true at the hide
    // below.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetForegroundWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    ASSERT_FALSE(Messages(WM_SHOWWINDOW, WM_SHOWWINDOW).empty());
    EXPECT_EQ(Messages(WM_SHOWWINDOW, WM_SHOWWINDOW)[0].wParam, 1u);

    seen_.clear();
    ASSERT_TRUE(MoveWindow(w, 10, 20, 400, 300, true));
    RECT r;
    ASSERT_TRUE(GetWindowRect(w, &r));
    // MoveWindow takes a width and height, so 10,20,400,300 gives right 410 and bottom 320; the
    // client rectangle has the whole size, with no frame taken off.
    EXPECT_EQ(r, (RECT{10, 20, 410, 320}));
    ASSERT_TRUE(GetClientRect(w, &r));
    EXPECT_EQ(r, (RECT{0, 0, 400, 300}));
    auto sizes = Messages(WM_SIZE, WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    // MAKELPARAM puts the first value in the low word: width 400, height 300.
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(400, 300));
    auto moves = Messages(WM_MOVE, WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(10, 20));

    // A window parked off screen keeps the position it was given.
    ASSERT_TRUE(MoveWindow(w, -10000, -10000, 400, 300, false));
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ(r.left, -10000);
    // 20,30 lay inside the window before it was parked, and now nothing is there.
    EXPECT_EQ(WindowFromPoint(POINT{20, 30}), 0u);

    seen_.clear();
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(Messages(WM_SHOWWINDOW, WM_SHOWWINDOW)[0].wParam, 0u);
}

TEST_F(HeadlessWindowTest, StackingKeepsTopmostAndOwnedWindowsAbove) {
    HWND low = Make({0, 0, 100, 100});
    HWND top = Make({0, 0, 100, 100}, WS_EX_TOPMOST);
    HWND plain = Make({0, 0, 100, 100});
    HWND owned = Make({0, 0, 50, 50}, 0, plain);
    for (HWND h : {low, top, plain, owned})
        ShowWindow(h, SW_SHOWNA);
    // The windows were shown as low, top, plain, owned. The topmost one stays above all, the owned
    // window sits right above its owner, and later windows sit above earlier ones.
    EXPECT_EQ(GetWindowsInZOrder(), (std::vector<HWND>{top, owned, plain, low}));
    BringWindowToTop(low);
    // Raising low lifts it over the ordinary windows but not over the topmost one.
    EXPECT_EQ(GetWindowsInZOrder(), (std::vector<HWND>{top, low, owned, plain}));
    BringWindowToTop(plain);
    // Raising plain brings its owned window along, just above it.
    EXPECT_EQ(GetWindowsInZOrder(), (std::vector<HWND>{top, owned, plain, low}));
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), top);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), top);
}

TEST_F(HeadlessWindowTest, RegionDecidesWhatThePointerHits) {
    HWND below = Make({0, 0, 200, 200});
    HWND above = Make({0, 0, 200, 200});
    ShowWindow(below, SW_SHOWNA);
    ShowWindow(above, SW_SHOWNA);
    // Two bands: rows 0-49 and 100-199; rows 50-99 are a hole.
    RECT bands[] = {{0, 0, 200, 50}, {0, 100, 200, 200}};
    // The window is at 0,0, so the bands' window coordinates equal screen ones.
    ASSERT_TRUE(SetWindowRegion(above, bands, false));
    struct Case {
        POINT at;
        HWND expected;
    } cases[] = {{{10, 10}, above}, {{10, 75}, below}, {{199, 199}, above}, {{200, 199}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(WindowFromPoint(c.at), c.expected) << c.at.x << "," << c.at.y;
    // The region reads back as the two bands it was given.
    ASSERT_TRUE(GetWindowRegion(above));
    EXPECT_EQ(GetWindowRegion(above)->size(), 2u);
    ASSERT_TRUE(ResetWindowRegion(above, false));
    EXPECT_FALSE(GetWindowRegion(above));
    // Without a region the whole rectangle hits again, so the former hole belongs to `above`.
    EXPECT_EQ(WindowFromPoint(POINT{10, 75}), above);
}

TEST_F(HeadlessWindowTest, InjectedInputArrivesAsClientAndNonClientMessages) {
    HWND w = Make({100, 100, 300, 250});
    ShowWindow(w, SW_SHOW);
    // The client part covers client 0-49 on both axes, screen 100-149 for a window at 100,100.
    clientArea_ = RECT{0, 0, 50, 50}; // the rest answers HTCAPTION
    hit_ = HTCAPTION;
    // Messages queued by ShowWindow are dispatched now so that the first step does not pick them
    // up.
    DispatchPending();
    struct Step {
        const char* what;
        std::function<void()> act;
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
    } steps[] = {
        {"move in client",
         [] {
             // Screen 110,120 is client 10,20, inside clientArea_, so a client message with client
             // coordinates arrives.
             InjectPointerMove({110, 120});
         },
         WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
        {"left down", [] { InjectButton(MouseButton::Left, true); }, WM_LBUTTONDOWN, MK_LBUTTON,
         MAKELPARAM(10, 20)},
        {"left up", [] { InjectButton(MouseButton::Left, false); }, WM_LBUTTONUP, 0,
         MAKELPARAM(10, 20)},
        {"right down", [] { InjectButton(MouseButton::Right, true); }, WM_RBUTTONDOWN, MK_RBUTTON,
         MAKELPARAM(10, 20)},
        {"right up", [] { InjectButton(MouseButton::Right, false); }, WM_RBUTTONUP, 0,
         MAKELPARAM(10, 20)},
        {"wheel", [] { InjectWheel(-1); }, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
         MAKELPARAM(110, 120)},
        {"move on caption",
         [] {
             // Screen 250,200 is client 150,100, outside clientArea_, so hit_ answers HTCAPTION
             // and the nonclient messages carry the hit code in wParam and screen coordinates.
             InjectPointerMove({250, 200});
         },
         WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(250, 200)},
        {"right down on caption", [] { InjectButton(MouseButton::Right, true); }, WM_NCRBUTTONDOWN,
         HTCAPTION, MAKELPARAM(250, 200)},
        {"right up on caption", [] { InjectButton(MouseButton::Right, false); }, WM_NCRBUTTONUP,
         HTCAPTION, MAKELPARAM(250, 200)},
        {"key down", [] { InjectKey('A', true); }, WM_KEYDOWN, 'A', 1},
        {"its character", [] {}, WM_CHAR, 'a', 1},
        {"key up", [] { InjectKey('A', false); }, WM_KEYUP, 'A', static_cast<LPARAM>(0xC0000001u)},
    };
    for (auto& step : steps) {
        seen_.clear();
        step.act();
        // The WM_CHAR row injects nothing and is checked as the second input of the key-down step.
        if (step.message == WM_CHAR) {
            // Delivered right after the key's WM_KEYDOWN of the step before.
            continue;
        }
        DispatchPending();
        std::vector<Seen> input;
        // Only pointer and key messages count; hit tests, activation and painting are left out.
        for (const auto& s : seen_)
            if ((s.message >= WM_MOUSEFIRST && s.message <= WM_MOUSELAST) ||
                (s.message >= WM_NCMOUSEFIRST && s.message <= WM_NCMOUSELAST) ||
                (s.message >= WM_KEYDOWN && s.message <= WM_CHAR))
                input.push_back(s);
        ASSERT_FALSE(input.empty()) << step.what;
        EXPECT_EQ(input[0].window, w) << step.what;
        EXPECT_EQ(input[0].message, step.message) << step.what;
        EXPECT_EQ(input[0].wParam, step.wParam) << step.what;
        EXPECT_EQ(input[0].lParam, step.lParam) << step.what;
        // True for messages numbered below WM_KEYDOWN and for mouse messages before WM_MOUSEWHEEL,
        // so the wheel and keys are not expected to be hit-tested.
        bool pointer = step.message < WM_KEYDOWN ||
                       (step.message >= WM_MOUSEFIRST && step.message < WM_MOUSEWHEEL);
        if (pointer) {
            // One hit test per pointer step decides between the client and nonclient message.
            EXPECT_EQ(Messages(WM_NCHITTEST, WM_NCHITTEST).size(), 1u)
                << step.what << ": hit-tested first";
        }
        if (step.message == WM_KEYDOWN) {
            // A key press yields its WM_KEYDOWN and then the translated character, 'A' becoming
            // 'a' with no shift held.
            ASSERT_EQ(input.size(), 2u);
            EXPECT_EQ(input[1].message, WM_CHAR);
            EXPECT_EQ(input[1].wParam, static_cast<WPARAM>('a'));
        }
    }
}

TEST_F(HeadlessWindowTest, InputInjectedFromAnotherThreadWakesTheLoop) {
    HWND w = Make({0, 0, 100, 100});
    ShowWindow(w, SW_SHOW);
    DispatchPending();
    // GetMessage on this thread has to wake when the other thread injects input, or the loop would
    // wait forever.
    std::thread user([] { InjectClick(POINT{30, 40}); });
    MSG msg;
    bool released = false;
    while (!released && GetMessage(&msg)) {
        DispatchMessage(&msg);
        released = msg.message == WM_LBUTTONUP;
    }
    user.join();
    // msg still holds the WM_LBUTTONUP; the window is at 0,0, so client and screen coordinates
    // match.
    EXPECT_EQ(msg.lParam, MAKELPARAM(30, 40));
}

TEST_F(HeadlessWindowTest, FocusFollowsClicksAndLeavesForTheDesktop) {
    HWND menu = Make({0, 0, 100, 100});
    HWND other = Make({200, 0, 300, 100});
    ShowWindow(other, SW_SHOW);
    // Shown last, menu takes the focus.
    ShowWindow(menu, SW_SHOW);
    EXPECT_EQ(GetFocus(), menu);
    seen_.clear();
    // Clicking 250,50 moves focus and foreground to `other`, and menu gets WM_KILLFOCUS.
    InjectClick(POINT{250, 50}); // on the other window
    DispatchPending();
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(GetForegroundWindow(), other);
    ASSERT_FALSE(Messages(WM_KILLFOCUS, WM_KILLFOCUS).empty());
    EXPECT_EQ(Messages(WM_KILLFOCUS, WM_KILLFOCUS)[0].window, menu);
    seen_.clear();
    // 800,800 lies outside both windows, so nothing keeps the focus and the window losing it is
    // sent WM_ACTIVATE with WA_INACTIVE.
    InjectClick(POINT{800, 800}); // on the desktop
    DispatchPending();
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(GetForegroundWindow(), 0u);
    ASSERT_FALSE(Messages(WM_KILLFOCUS, WM_KILLFOCUS).empty());
    EXPECT_EQ(Messages(WM_KILLFOCUS, WM_KILLFOCUS)[0].window, other);
    ASSERT_FALSE(Messages(WM_ACTIVATE, WM_ACTIVATE).empty());
    EXPECT_EQ(Messages(WM_ACTIVATE, WM_ACTIVATE)[0].wParam, WA_INACTIVE);
}

TEST_F(HeadlessWindowTest, PressOnCaptionMovesTheWindowUntilRelease) {
    HWND w = Make({100, 100, 300, 250});
    ShowWindow(w, SW_SHOW);
    hit_ = HTCAPTION;
    // Only client 0-19 on each axis is client part; the press at 150,150 (client 50,50) lands on
    // the caption.
    clientArea_ = RECT{0, 0, 20, 20};
    InjectPointerMove({150, 150});
    InjectButton(MouseButton::Left, true);
    DispatchPending();
    InjectPointerMove({170, 140});
    DispatchPending();
    InjectPointerMove({190, 160});
    InjectButton(MouseButton::Left, false);
    DispatchPending();
    RECT r;
    GetWindowRect(w, &r);
    // The pointer went from 150,150 to 190,160 while pressed, a shift of 40,10, so 100,100,300,250
    // becomes 140,110,340,260.
    EXPECT_EQ(r, (RECT{140, 110, 340, 260}));
    // A release that ends a caption drag produces no button-up message of either kind.
    EXPECT_TRUE(Messages(WM_LBUTTONUP, WM_LBUTTONUP).empty());
    EXPECT_TRUE(Messages(WM_NCLBUTTONUP, WM_NCLBUTTONUP).empty());
    EXPECT_EQ(Messages(WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN).size(), 1u);
    // After the release the pointer moves alone.
    InjectPointerMove({10, 10});
    DispatchPending();
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 140);

    // A press on a client part does not move it.
    InjectPointerMove({145, 115});
    InjectButton(MouseButton::Left, true);
    DispatchPending();
    InjectPointerMove({200, 200});
    InjectButton(MouseButton::Left, false);
    DispatchPending();
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 140);
}

TEST_F(HeadlessWindowTest, MouseLeaveComesOncePerRequest) {
    HWND w = Make({0, 0, 100, 100});
    ShowWindow(w, SW_SHOW);
    // Client part is x 0-49; the rest of the window answers HTCAPTION.
    clientArea_ = RECT{0, 0, 50, 100};
    hit_ = HTCAPTION;
    InjectPointerMove({10, 10});
    DispatchPending();
    // Tracking starts with the pointer already in the client part at 10,10.
    ASSERT_TRUE(TrackMouseEvent(TRACKMOUSEEVENT{TME_LEAVE, w}));
    InjectPointerMove({20, 10});
    DispatchPending();
    // seen_ is never cleared in this test, so the counts below add up.
    EXPECT_TRUE(Messages(WM_MOUSELEAVE, WM_MOUSELEAVE).empty());
    InjectPointerMove({70, 10}); // onto the caption part: the client area is left
    DispatchPending();
    EXPECT_EQ(Messages(WM_MOUSELEAVE, WM_MOUSELEAVE).size(), 1u);
    // TME_NONCLIENT asks for the leave from the nonclient part, now under the pointer.
    ASSERT_TRUE(TrackMouseEvent(TRACKMOUSEEVENT{TME_LEAVE | TME_NONCLIENT, w}));
    InjectPointerMove({500, 500}); // off the window
    DispatchPending();
    EXPECT_EQ(Messages(WM_NCMOUSELEAVE, WM_NCMOUSELEAVE).size(), 1u);
    InjectPointerMove({10, 10});
    InjectPointerMove({500, 500});
    DispatchPending();
    // Tracking ends with each leave, so going back in and out without a new request adds none.
    EXPECT_EQ(Messages(WM_MOUSELEAVE, WM_MOUSELEAVE).size(), 1u) << "not asked again";
    // Asking while the pointer is already outside answers at once.
    ASSERT_TRUE(TrackMouseEvent(TRACKMOUSEEVENT{TME_LEAVE, w}));
    DispatchPending();
    // The second leave comes from the request made while outside.
    EXPECT_EQ(Messages(WM_MOUSELEAVE, WM_MOUSELEAVE).size(), 2u);
}

TEST_F(HeadlessWindowTest, DoubleClicksOnlyForWindowsThatAskForThem) {
    HWND plain = Make({0, 0, 100, 100});
    HWND dbl = Make({200, 0, 300, 100}, 0, 0, CS_DBLCLKS);
    ShowWindow(plain, SW_SHOWNA);
    ShowWindow(dbl, SW_SHOWNA);
    // Two clicks in a row on each window: plain lacks CS_DBLCLKS, so both its presses come as
    // WM_LBUTTONDOWN.
    for (POINT at : {POINT{10, 10}, POINT{210, 10}}) {
        InjectClick(at);
        InjectClick(at);
    }
    DispatchPending();
    std::vector<std::pair<HWND, uint32_t>> downs;
    for (const auto& s : seen_)
        if (s.message == WM_LBUTTONDOWN || s.message == WM_LBUTTONDBLCLK)
            downs.emplace_back(s.window, s.message);
    EXPECT_EQ(downs, (std::vector<std::pair<HWND, uint32_t>>{{plain, WM_LBUTTONDOWN},
                                                             {plain, WM_LBUTTONDOWN},
                                                             {dbl, WM_LBUTTONDOWN},
                                                             {dbl, WM_LBUTTONDBLCLK}}));
}

TEST_F(HeadlessWindowTest, TimersFireEarliestFirstAndCoalesce) {
    HWND w = Make({0, 0, 10, 10});
    std::vector<uintptr_t> fired;
    ASSERT_TRUE(SetTimer(w, 3, 30));
    ASSERT_TRUE(SetTimer(w, 1, 10));
    ASSERT_TRUE(SetTimer(w, 2, 20));
    MSG msg;
    // Set as 3, 1, 2 with periods 30, 10 and 20, they fire by due time. Killing each one after its
    // first tick keeps it from being counted twice.
    while (fired.size() < 3 && GetMessage(&msg)) {
        if (msg.message == WM_TIMER) {
            fired.push_back(msg.wParam);
            KillTimer(w, msg.wParam);
        }
    }
    EXPECT_EQ(fired, (std::vector<uintptr_t>{1, 2, 3}));

    // A timer whose periods pass while the thread is busy fires once, not once per period.
    ASSERT_TRUE(SetTimer(w, 7, 50));
    // Sleep pumps nothing, so the periods pass with no messages taken.
    Sleep(300); // the user-interface thread busy for six periods
    // One WM_TIMER is waiting and a second peek finds nothing.
    ASSERT_TRUE(PeekMessage(&msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_FALSE(PeekMessage(&msg)) << "the missed periods do not queue up";
    KillTimer(w, 7);
    // Periods below the minimum are raised to it.
    ASSERT_TRUE(SetTimer(w, 8, 1));
    uint64_t start = GetTickCount64();
    while (GetMessage(&msg) && !(msg.message == WM_TIMER && msg.wParam == 8)) {
    }
    EXPECT_GE(GetTickCount64() - start, uint64_t{kMinimumTimerPeriod - 1});
}

TEST_F(HeadlessWindowTest, DestroyingAnOwnerDestroysWhatItOwns) {
    HWND owner = Make({0, 0, 100, 100});
    HWND child = Make({0, 0, 50, 50}, 0, owner);
    // An ownership chain owner to child to grandchild, with `other` unrelated.
    HWND grandchild = Make({0, 0, 20, 20}, 0, child);
    HWND other = Make({0, 0, 20, 20});
    ASSERT_TRUE(SetTimer(child, 1, 10));
    seen_.clear();
    ASSERT_TRUE(DestroyWindow(owner));
    for (HWND h : {owner, child, grandchild})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(IsWindow(other));
    std::vector<HWND> destroyed;
    for (const auto& s : seen_)
        if (s.message == WM_DESTROY)
            destroyed.push_back(s.window);
    // WM_DESTROY reaches the deepest owned window first and the owner last.
    EXPECT_EQ(destroyed, (std::vector<HWND>{grandchild, child, owner}));
    // Posting to a destroyed window fails.
    EXPECT_FALSE(PostMessage(child, WM_USER, 0, 0));
    EXPECT_FALSE(KillTimer(child, 1)) << "its timers went with it";
}

TEST_F(HeadlessWindowTest, InvalidAreasArePaintedOnceAfterPostedMessages) {
    HWND w = Make({0, 0, 100, 100});
    ShowWindow(w, SW_SHOW);
    DispatchPending();
    seen_.clear();
    RECT a{10, 10, 20, 20}, b{50, 50, 60, 70};
    // Two invalid areas and a posted message: the areas merge into one WM_PAINT, which comes after
    // WM_USER though the areas came first.
    InvalidateRect(w, &a, false);
    InvalidateRect(w, &b, false);
    PostMessage(w, WM_USER, 0, 0);
    DispatchPending();
    EXPECT_EQ(Numbers({WM_USER, WM_PAINT}), (std::vector<uint32_t>{WM_USER, WM_PAINT}));
    RECT r;
    EXPECT_FALSE(GetUpdateRect(w, &r)) << "DefWindowProc validated it";
}

TEST_F(HeadlessWindowTest, PresentedImageSavesAsPngWithItsRegion) {
    testsupport::TempDir dir;
    // A 4 by 3 layered window; a buffer of another size is refused below.
    HWND w = Make({0, 0, 4, 3}, WS_EX_LAYERED);
    ShowWindow(w, SW_SHOW);
    // Bottom-up buffer: row 0 is the bottom line.
    std::vector<uint32_t> buffer = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF,
                                    0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000,
                                    0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
    ASSERT_TRUE(PresentWindow(w, PixelView{buffer.data(), 4, 3, true}, nullptr));
    // The region keeps columns 0-2, cutting off column 3.
    RECT keep[] = {{0, 0, 3, 3}};
    SetWindowRegion(w, keep, false);
    std::string path = dir / "w.png";
    ASSERT_TRUE(SaveWindowPng(w, path));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // Read back in BGRA, the layout the buffer uses, so pixels compare with its values.
    image.format = PNG_FORMAT_BGRA;
    // Index is row * 4 + column: pixels[4] starts row 1, pixels[8] starts row 2, pixels[3] is
    // column 3 of the top row.
    std::vector<uint32_t> pixels(image.width * image.height);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(image.width, 4u);
    ASSERT_EQ(image.height, 3u);
    EXPECT_EQ(pixels[0], 0xFF00FF00u); // top row: the last row of the bottom-up buffer
    EXPECT_EQ(pixels[4], 0x80FF0000u); // straight alpha kept
    EXPECT_EQ(pixels[8], 0xFF0000FFu); // bottom row
    EXPECT_EQ(pixels[3] >> 24, 0u);    // outside the region
    EXPECT_FALSE(PresentWindow(w, PixelView{buffer.data(), 3, 3, true}, nullptr))
        << "a buffer of another size is refused";

    std::string screen = dir / "screen.png";
    ASSERT_TRUE(SaveScreenPng(screen));
    png_image whole{};
    whole.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&whole, screen.c_str()));
    whole.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> composed(whole.width * whole.height);
    ASSERT_TRUE(png_image_finish_read(&whole, nullptr, composed.data(), 0, nullptr));
    // The headless screen is 1920 wide.
    EXPECT_EQ(whole.width, 1920u);
    EXPECT_EQ(composed[0], 0xFF00FF00u);
    // composed[1920] is the first pixel of screen row 1, which is the window's middle row since
    // the window is at 0,0.
    uint32_t half = composed[1920]; // half-transparent red over the desktop
    EXPECT_EQ(half >> 24, 0xFFu);
    // After composing the result is opaque and its red channel lies between the half value and
    // full.
    EXPECT_GT((half >> 16) & 0xFF, 0x80u);
    EXPECT_LT((half >> 16) & 0xFF, 0xFFu);
    EXPECT_NE(composed[3], 0xFF00FF00u) << "outside the region the desktop shows";

    // A window without size takes an empty buffer and shows nothing.
    HWND empty = Make({0, 0, 0, 0});
    EXPECT_TRUE(PresentWindow(empty, PixelView{}, nullptr));
    EXPECT_FALSE(SaveWindowPng(empty, dir / "empty.png"));
}

TEST_F(HeadlessWindowTest, MinimiseToTrayWithoutTrayIconifiesAndComesBack) {
    // Reopens the display without a tray; SetUp opened it with one.
    OpenDisplay(Headless(false));
    HWND w = Make({100, 100, 200, 200});
    ShowWindow(w, SW_SHOW);
    NOTIFYICONDATA icon;
    icon.window = w;
    icon.id = 1024;
    icon.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.callbackMessage = 2048;
    icon.tip = u"running";
    ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, icon));
    // A second add of the same window and id is refused.
    EXPECT_FALSE(ShellNotifyIcon(NIM_ADD, icon)) << "added twice";
    // With no tray the icon is recorded but not docked.
    EXPECT_FALSE(GetTrayState().icons.at(0).docked);

    // A window moved far off screen counts as iconic.
    MoveWindow(w, -10000, -10000, 100, 100, false);
    EXPECT_TRUE(IsIconic(w));
    ASSERT_TRUE(InjectTrayClick(w, 1024, WM_LBUTTONDOWN));
    DispatchPending();
    auto clicks = Messages(2048, 2048);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].wParam, 1024u);
    // The tray click arrives as callbackMessage, with the icon id in wParam and the mouse message
    // in lParam.
    EXPECT_EQ(clicks[0].lParam, WM_LBUTTONDOWN);
    MoveWindow(w, 100, 100, 100, 100, true);
    EXPECT_FALSE(IsIconic(w));
    // Moving back on screen makes it non-iconic and hittable again.
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), w);
}

TEST_F(HeadlessWindowTest, TrayStandInRecordsTipAndBalloons) {
    HWND w = Make({0, 0, 10, 10});
    NOTIFYICONDATA icon;
    icon.window = w;
    icon.id = 1024;
    icon.flags = NIF_MESSAGE | NIF_ICON;
    icon.callbackMessage = 2048;
    ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, icon));
    icon.flags = NIF_TIP;
    icon.tip = std::u16string(200, u'x');
    ASSERT_TRUE(ShellNotifyIcon(NIM_MODIFY, icon));
    // A 200-character tip is kept as its first 127.
    EXPECT_EQ(GetTrayState().icons.at(0).tip.size(), 127u);
    icon.flags = NIF_MESSAGE | NIF_INFO;
    icon.info = u"running";
    icon.timeout = 3000;
    icon.infoFlags = NIIF_INFO;
    ASSERT_TRUE(ShellNotifyIcon(NIM_MODIFY, icon));
    // NIF_INFO with text shows a balloon and keeps its text on the icon.
    EXPECT_TRUE(GetTrayState().icons.at(0).balloonShown);
    EXPECT_EQ(GetTrayState().icons.at(0).balloonText, u"running");
    icon.info.clear();
    ASSERT_TRUE(ShellNotifyIcon(NIM_MODIFY, icon));
    TrayState state = GetTrayState();
    // An empty info text hides the balloon, but the history keeps both requests, the second with
    // empty text.
    EXPECT_FALSE(state.icons.at(0).balloonShown);
    ASSERT_EQ(state.balloons.size(), 2u);
    EXPECT_EQ(state.balloons[0].text, u"running");
    EXPECT_EQ(state.balloons[0].timeout, 3000u);
    EXPECT_TRUE(state.balloons[1].text.empty());
    ASSERT_TRUE(ShellNotifyIcon(NIM_DELETE, icon));
    // Deleting twice fails the second time.
    EXPECT_FALSE(ShellNotifyIcon(NIM_DELETE, icon));
    EXPECT_TRUE(GetTrayState().icons.empty());
}

} // namespace
