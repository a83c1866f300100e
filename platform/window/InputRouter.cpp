/*
 * Keeps one router state for the user-interface thread: the pointer position, pressed buttons and
 * keys, the window under the pointer, leave-tracking requests, the last press of each button and
 * any caption move in progress. Each Route call updates that state and finds the target window,
 * which is the given one if it still exists and otherwise the one under the point. It then asks
 * that window for WM_NCHITTEST and posts the client or non-client message. While a caption move
 * runs, pointer and button events only move the window. ForgetWindow and ResetRouter drop the
 * state of a window that goes or of the whole display.
 */
#include "platform/window/InputRouter.h"

#include <cstdlib>
#include <map>
#include <set>

#include "platform/Clock.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {

namespace {

// A second press counts as a double click only within 500 ms of the first and at most
// kDoubleClickBox / 2 = 2 pixels away on each axis.
constexpr uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickBox = 4;

// The last press of one button, which a second press may turn into a double click.
struct LastClick {
    HWND window = 0;
    bool nonClient = false;
    POINT at;
    uint64_t time = 0;
};

struct Router {
    POINT pointer;
    uint32_t buttons = 0;
    std::set<int> keys;
    // Where the pointer was last: the window and whether over its non-client part.
    HWND overWindow = 0;
    bool overNonClient = false;
    std::map<HWND, uint32_t> tracking; // TME_LEAVE requests, TME_NONCLIENT for the other area
    LastClick lastClick[3];
    // A caption move in progress.
    HWND moving = 0;
    POINT moveStart;
    RECT moveRect;
};

Router& R() {
    // Input is routed on the user-interface thread only.
    static Router router;
    return router;
}

uint32_t BitOf(MouseButton b) {
    return b == MouseButton::Left ? MK_LBUTTON : b == MouseButton::Right ? MK_RBUTTON : MK_MBUTTON;
}

// The wParam key state of mouse messages: the held buttons plus MK_SHIFT and MK_CONTROL from the
// keys seen down.
uint32_t KeyBits() {
    uint32_t bits = R().buttons;
    if (R().keys.count(VK_SHIFT))
        bits |= MK_SHIFT;
    if (R().keys.count(VK_CONTROL))
        bits |= MK_CONTROL;
    return bits;
}

// Sends WM_NCHITTEST; returns the code.
int HitTest(HWND window, POINT screen) {
    return static_cast<int>(SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
}

// Client coordinates are screen coordinates minus the window's origin; an unknown window gives 0.
LPARAM ClientPoint(HWND window, POINT screen) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return 0;
    return MAKELPARAM(screen.x - w->rect.left, screen.y - w->rect.top);
}

// Posts the leave messages that moving to (window, nonClient) earns.
void UpdateOver(HWND window, bool nonClient) {
    Router& r = R();
    // Leave messages are one-shot: one is posted only if the area being left was tracked, and that
    // flag is then cleared, so another TrackLeave is needed for the next one.
    if (r.overWindow && (r.overWindow != window || r.overNonClient != nonClient)) {
        auto it = r.tracking.find(r.overWindow);
        if (it != r.tracking.end()) {
            uint32_t leaving = r.overNonClient ? TME_NONCLIENT : TME_LEAVE;
            if (it->second & leaving) {
                it->second &= ~leaving;
                PostMessage(r.overWindow, r.overNonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
            }
            if (it->second == 0)
                r.tracking.erase(it);
        }
    }
    r.overWindow = window;
    r.overNonClient = nonClient;
}

// The window follows the pointer's offset from the press: moveRect.left 100, a press at x 50 and
// the pointer at x 70 give left 120. A window destroyed mid-move ends the move silently.
void ContinueMove(POINT screen) {
    Router& r = R();
    if (!FindRecord(r.moving)) {
        r.moving = 0;
        return;
    }
    SetWindowPos(r.moving, 0, r.moveRect.left + screen.x - r.moveStart.x,
                 r.moveRect.top + screen.y - r.moveStart.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A given target wins only while it still exists; otherwise the topmost window under the point is
// used.
HWND Target(POINT screen, HWND target) {
    if (target && FindRecord(target))
        return target;
    return HitWindow(screen);
}

} // namespace

void RoutePointerMove(POINT screen, HWND target) {
    Router& r = R();
    r.pointer = screen;
    if (r.moving) {
        ContinueMove(screen);
        return;
    }
    HWND w = Target(screen, target);
    if (!w) {
        UpdateOver(0, false);
        return;
    }
    int hit = HitTest(w, screen);
    // The hit-test handler may have destroyed the window. HTTRANSPARENT counts as no window, and
    // the event does not pass to windows below.
    if (!FindRecord(w) || hit == HTTRANSPARENT) {
        UpdateOver(0, false);
        return;
    }
    bool nonClient = hit != HTCLIENT;
    UpdateOver(w, nonClient);
    // Non-client messages carry the hit code and screen coordinates; client messages carry the key
    // state and client coordinates.
    if (nonClient)
        PostMessage(w, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
    else
        PostMessage(w, WM_MOUSEMOVE, KeyBits(), ClientPoint(w, screen));
}

void RouteButton(MouseButton button, bool down, POINT screen, HWND target) {
    Router& r = R();
    r.pointer = screen;
    uint32_t bit = BitOf(button);
    if (down)
        r.buttons |= bit;
    else
        r.buttons &= ~bit;
    // The button bits are updated before this check, so ButtonBits stays right during a move; a
    // left release ends the move.
    if (r.moving) {
        ContinueMove(screen);
        if (!down && button == MouseButton::Left)
            EndCaptionMove();
        return; // a window move takes the button until it ends
    }
    HWND w = Target(screen, target);
    if (!w) {
        // A press on no window of ours goes to the desktop or another program: ours lose the
        // activation and the keyboard focus.
        if (down)
            DisplayFocusLost(GetActiveWindow());
        return;
    }
    int hit = HitTest(w, screen);
    WindowRecord* record = FindRecord(w);
    if (!record || hit == HTTRANSPARENT)
        return;
    bool nonClient = hit != HTCLIENT;
    UpdateOver(w, nonClient);
    if (down)
        ActivateByClick(w);
    // Activation sends messages that may destroy the window, so it is looked up again before
    // posting.
    if (!FindRecord(w))
        return;
    int index = static_cast<int>(button);
    // Rows are picked by the button's value and columns by kind: 0 press, 1 release, 2 double
    // click.
    static constexpr uint32_t kClient[3][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                               {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                               {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}};
    static constexpr uint32_t kNonClient[3][3] = {
        {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK},
        {WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK},
        {WM_NCMBUTTONDOWN, WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK}};
    int kind = down ? 0 : 1;
    if (down) {
        LastClick& last = r.lastClick[index];
        uint64_t now = GetTickCount64();
        // The client area gets double clicks only with CS_DBLCLKS, while the non-client area
        // always can. A double click clears the record, so a third press starts a new pair.
        bool dbl = last.window == w && last.nonClient == nonClient &&
                   now - last.time <= kDoubleClickMs &&
                   std::abs(last.at.x - screen.x) <= kDoubleClickBox / 2 &&
                   std::abs(last.at.y - screen.y) <= kDoubleClickBox / 2 &&
                   (nonClient || (FindRecord(w)->classStyle & CS_DBLCLKS));
        if (dbl) {
            kind = 2;
            last = LastClick{};
        } else {
            last = LastClick{w, nonClient, screen, now};
        }
    }
    if (nonClient)
        PostMessage(w, kNonClient[index][kind], static_cast<WPARAM>(hit),
                    MAKELPARAM(screen.x, screen.y));
    else
        PostMessage(w, kClient[index][kind], KeyBits(), ClientPoint(w, screen));
}

void RouteWheel(int delta, POINT screen, HWND target) {
    R().pointer = screen;
    // The wheel goes to the focus window first and only without one to the window under the
    // pointer; wParam holds the key state low and the delta high, and lParam holds screen
    // coordinates.
    HWND w = GetFocus();
    if (!w)
        w = Target(screen, target);
    if (!w)
        return;
    PostMessage(w, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(KeyBits()), delta),
                MAKELPARAM(screen.x, screen.y));
}

void RoutePointerGone() {
    if (!R().moving)
        UpdateOver(0, false);
}

void RouteKey(int virtualKey, bool down, char16_t character) {
    Router& r = R();
    if (down)
        r.keys.insert(virtualKey);
    else
        r.keys.erase(virtualKey);
    // Without a focus window the key is still recorded, but nothing is posted.
    HWND w = GetFocus();
    if (!w)
        return;
    // Key-down lParam is a repeat count of 1; key-up also sets the previous-state and transition
    // bits, as in the Win32 layout.
    PostMessage(w, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey),
                down ? 1 : static_cast<LPARAM>(0xC0000001u));
    if (down && character)
        PostMessage(w, WM_CHAR, character, 1);
}

POINT LastPointer() {
    return R().pointer;
}
uint32_t ButtonBits() {
    return R().buttons;
}
bool KeyDown(int virtualKey) {
    return R().keys.count(virtualKey) != 0;
}

void BeginCaptionMove(HWND window, POINT screen) {
    Router& r = R();
    WindowRecord* w = FindRecord(window);
    if (!w || r.moving)
        return;
    // The display's own pointer and button state, when it can tell them, replace the routed ones.
    Backend* b = OpenBackend();
    uint32_t buttons = r.buttons;
    POINT now = r.pointer;
    if (b)
        b->QueryPointer(&now, &buttons);
    if (!(buttons & MK_LBUTTON)) {
        // The button went up before the move began: the window still follows to where the
        // pointer was let go.
        SetWindowPos(window, 0, w->rect.left + now.x - screen.x, w->rect.top + now.y - screen.y, 0,
                     0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A backend that moves the window itself takes over here, and the router keeps no move state.
    if (b && b->BeginSystemMove(*w, screen))
        return;
    // Otherwise the router moves the window: leave messages go out, WM_ENTERSIZEMOVE is sent, and
    // ContinueMove catches up with the pointer's travel since the press.
    r.moving = window;
    r.moveStart = screen;
    r.moveRect = w->rect;
    UpdateOver(0, false);
    SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
    ContinueMove(now);
}

bool MovingWindow() {
    return R().moving != 0;
}

// moving is cleared before WM_EXITSIZEMOVE, so the handler sees MovingWindow false; a window
// already gone gets nothing.
void EndCaptionMove() {
    HWND w = R().moving;
    R().moving = 0;
    if (FindRecord(w))
        SendMessage(w, WM_EXITSIZEMOVE, 0, 0);
}

// TME_NONCLIENT picks the non-client area, otherwise the client area is tracked. Every request
// returns true. A cancel clears that area's flag, and a request made while the pointer is outside
// that area posts the leave message at once without recording anything.
bool TrackLeave(HWND window, uint32_t flags) {
    Router& r = R();
    uint32_t area = (flags & TME_NONCLIENT) ? TME_NONCLIENT : TME_LEAVE;
    if (flags & TME_CANCEL) {
        if (auto it = r.tracking.find(window); it != r.tracking.end()) {
            it->second &= ~area;
            if (it->second == 0)
                r.tracking.erase(it);
        }
        return true;
    }
    bool inside = r.overWindow == window && r.overNonClient == (area == TME_NONCLIENT);
    if (!inside) {
        // Already outside: the leave message comes at once.
        PostMessage(window, area == TME_NONCLIENT ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return true;
    }
    r.tracking[window] |= area;
    return true;
}

// Clears every reference to the window: leave tracking, the hovered window, a move in progress and
// any double-click records.
void ForgetWindow(HWND window) {
    Router& r = R();
    r.tracking.erase(window);
    if (r.overWindow == window)
        r.overWindow = 0;
    if (r.moving == window)
        r.moving = 0;
    for (auto& c : r.lastClick)
        if (c.window == window)
            c = LastClick{};
}

// Everything is forgotten except the pointer position.
void ResetRouter() {
    POINT p = R().pointer;
    R() = Router{};
    R().pointer = p;
}

} // namespace platform::window
