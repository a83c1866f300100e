/*
 * Implements the window calls on a table of WindowRecords owned by the user-interface thread. Each
 * call changes a record, the stacking list, focus or activation, tells the installed backend to
 * mirror the change, and sends the messages a window procedure expects. A message handler may
 * destroy its window, so after each SendMessage the record is looked up again and the remaining
 * steps stop once it is gone. InstallBackend and ShutdownBackend bracket a display's life:
 * shutting down destroys every window and clears the tray and router state before the backend
 * goes. The stacking list is kept top first, with topmost windows above the rest.
 */
#include "platform/Window.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

#include "platform/LastError.h"
#include "platform/window/InputRouter.h"
#include "platform/window/QueueLinks.h"
#include "platform/window/WindowPublisher.h"
#include "platform/window/WindowSystem.h"

namespace platform {

namespace window {

namespace {

// The table owns each record through unique_ptr, so a WindowRecord& stays valid until its entry is
// erased. icon holds the application icon in top-down rows, kept so that a newly installed backend
// gets it too.
struct State {
    std::unique_ptr<Backend> backend;
    std::map<HWND, std::unique_ptr<WindowRecord>> windows;
    std::vector<HWND> stacking; // top first
    HWND focus = 0;
    HWND active = 0;
    std::vector<uint32_t> icon;
    int32_t iconWidth = 0;
    int32_t iconHeight = 0;
};

// The kind of the open display, readable from any thread (the window service asks from the
// threads that post to other processes).
std::atomic<DisplayKind> gKind{DisplayKind::NoDisplay};

State& S() {
    // The window table belongs to the user-interface thread, which alone touches it.
    static State* state = new State; // leaked: windows may be looked up while exit runs
    return *state;
}

// Sets the last error and returns false; `return Fail(), 0` uses the comma operator to return a
// null handle or a zero value.
bool Fail(uint32_t error = ERROR_INVALID_WINDOW_HANDLE) {
    SetLastError(error);
    return false;
}

// The invalid area is one rectangle: each new rect is clipped to the client and unioned in, so
// {0,0,10,10} plus {20,20,30,30} becomes {0,0,30,30}. An erase request stays wanted until the
// window is painted.
void Invalidate(WindowRecord& w, const RECT* rect, bool erase) {
    RECT client{0, 0, w.Width(), w.Height()};
    RECT r = rect ? IntersectRect(*rect, client) : client;
    if (IsRectEmpty(r))
        return;
    w.invalid = UnionRect(w.invalid, r);
    w.eraseWanted = w.eraseWanted || erase;
}

// Orders the stacking list: topmost windows above the rest, owned windows right above their
// owner, otherwise the order as it stands.
void Restack(State& s) {
    // A window counts as topmost when it or any owner up its chain is, so owned windows follow a
    // topmost owner.
    auto topmost = [&](HWND h) {
        for (auto* w = FindRecord(h); w; w = FindRecord(w->owner))
            if (w->Topmost())
                return true;
        return false;
    };
    std::stable_partition(s.stacking.begin(), s.stacking.end(), topmost);
    // Lift each owned window above its owner (owners are processed before what they own).
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < s.stacking.size(); ++i) {
            auto* w = FindRecord(s.stacking[i]);
            if (!w || !w->owner)
                continue;
            auto owner = std::find(s.stacking.begin(), s.stacking.end(), w->owner);
            if (owner != s.stacking.end() && owner < s.stacking.begin() + i) {
                HWND h = s.stacking[i];
                s.stacking.erase(s.stacking.begin() + i);
                s.stacking.insert(std::find(s.stacking.begin(), s.stacking.end(), w->owner), h);
                moved = true;
                break;
            }
        }
    }
    // The backend gets the full order after every restack.
    if (s.backend)
        s.backend->SyncStacking(Stacking());
}

// A window put wholly off screen is parked. One that owns a tray icon while no tray exists is
// iconified instead, so that the user can bring it back through the window manager.
void UpdateParking(State& s, WindowRecord& w) {
    // Acts only when the parked state changes, judged against the backend's screen rectangle.
    if (!s.backend)
        return;
    bool parked = IsRectEmpty(IntersectRect(w.rect, s.backend->ScreenRect()));
    if (parked == w.parked)
        return;
    w.parked = parked;
    if (parked && FindTrayIcon(w.handle) && !s.backend->TrayAvailable()) {
        w.parkIconified = true;
        w.iconic = true;
    } else if (!parked && w.parkIconified) {
        w.parkIconified = false;
        w.iconic = false;
    }
}

// Raise puts the window first, but Restack may still place topmost or owned windows above it.
void Raise(State& s, HWND h) {
    std::erase(s.stacking, h);
    s.stacking.insert(s.stacking.begin(), h);
    Restack(s);
}

// WM_ACTIVATE goes to the old window with WA_INACTIVE and the new handle in lParam, then to the
// new window with `how` and the old handle. The new window then gets the focus unless a handler
// already gave it focus or destroyed it.
void Activate(State& s, HWND h, uint32_t how) {
    if (s.active == h)
        return;
    HWND old = s.active;
    s.active = h;
    if (old && FindRecord(old))
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(h));
    if (h && FindRecord(h)) {
        SendMessage(h, WM_ACTIVATE, how, static_cast<LPARAM>(old));
        if (FindRecord(h) && s.focus != h)
            SetFocus(h);
    }
}

} // namespace

Backend* OpenBackend() {
    return S().backend.get();
}

// Unlike OpenBackend, this opens a display on first use; it may still return null when no display
// opens.
Backend* TheBackend() {
    if (!S().backend)
        OpenDisplay();
    return S().backend.get();
}

// Shutting down first destroys every window of the previous backend; the stored application icon
// is then passed to the new one.
void InstallBackend(std::unique_ptr<Backend> backend) {
    ShutdownBackend();
    S().backend = std::move(backend);
    gKind = S().backend ? S().backend->Kind() : DisplayKind::NoDisplay;
    if (S().backend && !S().icon.empty())
        S().backend->SetIcon(S().icon, S().iconWidth, S().iconHeight);
}

void ShutdownBackend() {
    State& s = S();
    // Each pass destroys the last window in the list that has no owner, or the last window when
    // every one has an owner; DestroyWindow takes that window and its owned windows out of the
    // list.
    while (!s.stacking.empty()) {
        // Destroy owners first; what they own goes with them.
        HWND h = s.stacking.back();
        for (HWND c : s.stacking)
            if (auto* w = FindRecord(c); w && !w->owner)
                h = c;
        DestroyWindow(h);
    }
    ForgetTrayIcons();
    ResetRouter();
    s.focus = s.active = 0;
    gKind = DisplayKind::NoDisplay;
    // The backend is reset last because the DestroyWindow calls above still reach it for
    // SyncVisibility and DestroyNative.
    s.backend.reset();
}

DisplayKind OpenKind() {
    return gKind;
}

// Returns null for 0, for an unknown handle, or for a window whose destruction has finished.
WindowRecord* FindRecord(HWND window) {
    auto& windows = S().windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

std::vector<WindowRecord*> Stacking() {
    std::vector<WindowRecord*> out;
    for (HWND h : S().stacking)
        if (auto* w = FindRecord(h))
            out.push_back(w);
    return out;
}

// `p` is in window coordinates. Points outside the window are never contained, even when a region
// rectangle reaches beyond it, and a region that is an empty list contains nothing.
bool RegionContains(const WindowRecord& w, POINT p) {
    if (p.x < 0 || p.y < 0 || p.x >= w.Width() || p.y >= w.Height())
        return false;
    if (!w.region)
        return true;
    for (const RECT& r : *w.region)
        if (PtInRect(r, p))
            return true;
    return false;
}

// Returns the topmost visible, non-iconic, unparked window whose region holds the point; the check
// for HTTRANSPARENT is left to the router.
HWND HitWindow(POINT screen) {
    for (auto* w : Stacking()) {
        if (!w->visible || w->iconic || w->parked)
            continue;
        if (RegionContains(*w, POINT{screen.x - w->rect.left, screen.y - w->rect.top}))
            return w->handle;
    }
    return 0;
}

// The display moved or resized the window itself, so only the record changes and messages go out,
// with no sync back to the backend. A resize clears the image to zeros at the new size,
// invalidates everything, and sends WM_SIZE before WM_MOVE.
void DisplayMoved(HWND window, const RECT& rect) {
    WindowRecord* w = FindRecord(window);
    if (!w || w->rect == rect)
        return;
    bool moved = rect.left != w->rect.left || rect.top != w->rect.top;
    bool sized = RectWidth(rect) != w->Width() || RectHeight(rect) != w->Height();
    w->rect = rect;
    if (sized) {
        w->image.assign(static_cast<size_t>(w->Width()) * w->Height(), 0);
        w->imageWidth = w->Width();
        w->imageHeight = w->Height();
        Invalidate(*w, nullptr, true);
        SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->Width(), w->Height()));
    }
    if (moved && FindRecord(window))
        SendMessage(window, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
}

void DisplayFocus(HWND window) {
    if (FindRecord(window))
        Activate(S(), window, WA_ACTIVE);
}

// Only the active window can lose focus this way; focus and activation are both cleared before the
// messages, so the handlers see neither set.
void DisplayFocusLost(HWND window) {
    State& s = S();
    if (!window || s.active != window)
        return;
    HWND old = s.focus;
    HWND oldActive = s.active;
    s.focus = 0;
    s.active = 0;
    if (old && FindRecord(old))
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    if (oldActive && FindRecord(oldActive))
        SendMessage(oldActive, WM_ACTIVATE, WA_INACTIVE, 0);
}

// WM_CLOSE is posted, not sent; DefWindowProc answers it with DestroyWindow.
void DisplayClose(HWND window) {
    if (FindRecord(window))
        PostMessage(window, WM_CLOSE, 0, 0);
}

// Deiconifying a window that has a tray icon posts the icon's callback as a left-button press, as
// though the icon had been clicked.
void DisplayDeiconified(HWND window) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return;
    w->iconic = false;
    w->parkIconified = false;
    if (const TrayIconState* icon = FindTrayIcon(window); icon && icon->callbackMessage)
        PostMessage(window, icon->callbackMessage, icon->id, WM_LBUTTONDOWN);
}

// A click activates and focuses the window without raising it; WS_EX_NOACTIVATE windows stay
// inactive.
void ActivateByClick(HWND window) {
    WindowRecord* w = FindRecord(window);
    if (w && !(w->exStyle & WS_EX_NOACTIVATE)) {
        Activate(S(), window, WA_CLICKACTIVE);
        if (S().backend)
            S().backend->Focus(w);
    }
}

bool PaintPending() {
    for (auto& [h, w] : S().windows)
        if (w->visible && !IsRectEmpty(w->invalid))
            return true;
    return false;
}

// Windows are tried top first. The invalid area is not cleared here, so WM_PAINT repeats until
// BeginPaint or ValidateRect empties it.
bool TakePaintMessage(MSG* msg) {
    for (HWND h : S().stacking) {
        WindowRecord* w = FindRecord(h);
        if (w && w->visible && !IsRectEmpty(w->invalid)) {
            *msg = MSG{h, WM_PAINT, 0, 0};
            return true;
        }
    }
    return false;
}

} // namespace window

using namespace window;

// Fails with ERROR_INVALID_PARAMETER without a procedure, with the default error for an unknown
// owner, and with ERROR_INVALID_HANDLE when no display opens or the system window cannot be made
// or registered. A handler that destroys the window during creation makes the result 0.
HWND CreateWindow(const WindowOptions& options) {
    if (!options.proc)
        return Fail(ERROR_INVALID_PARAMETER), 0;
    if (options.owner && !FindRecord(options.owner))
        return Fail(), 0;
    Backend* backend = TheBackend();
    if (!backend)
        return Fail(ERROR_INVALID_HANDLE), 0;
    State& s = S();
    // Where the backend names handles, the system window is made first and its handle registered.
    // Otherwise the queue hands out a handle and the record enters the table before CreateNative,
    // and that entry is undone if CreateNative fails.
    const bool named = backend->NamesHandles();
    HWND h = named ? 0 : RegisterWindow(options.proc);
    auto record = std::make_unique<WindowRecord>();
    WindowRecord& w = *record;
    w.handle = h;
    w.className = options.className;
    w.title = options.title;
    w.classStyle = options.classStyle;
    // WS_VISIBLE is held back, so the window shows through ShowWindow only after WM_CREATE,
    // WM_SIZE and WM_MOVE. Negative sizes become 0.
    w.style = options.style & ~WS_VISIBLE;
    w.exStyle = options.exStyle;
    w.rect = RECT{options.x, options.y, options.x + std::max(options.width, 0),
                  options.y + std::max(options.height, 0)};
    w.owner = options.owner;
    w.imageWidth = w.Width();
    w.imageHeight = w.Height();
    // The image always matches the window size; here it starts as all zeros.
    w.image.assign(static_cast<size_t>(w.imageWidth) * w.imageHeight, 0);
    if (named) {
        // The system window first: its handle is the window's.
        if (!backend->CreateNative(w))
            return Fail(ERROR_INVALID_HANDLE), 0;
        if (!RegisterWindowAs(w.handle, options.proc)) {
            backend->DestroyNative(w);
            return Fail(ERROR_INVALID_HANDLE), 0;
        }
        h = w.handle;
        s.windows[h] = std::move(record);
        s.stacking.insert(s.stacking.begin(), h);
    } else {
        s.windows[h] = std::move(record);
        s.stacking.insert(s.stacking.begin(), h);
        if (!backend->CreateNative(w)) {
            s.windows.erase(h);
            std::erase(s.stacking, h);
            UnregisterWindow(h);
            return Fail(ERROR_INVALID_HANDLE), 0;
        }
    }
    UpdateParking(s, w);
    Restack(s);
    // lParam points at the options; a handler returning -1 cancels creation.
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&options)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    if (!FindRecord(h))
        return 0;
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w.Width(), w.Height()));
    if (FindRecord(h))
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(w.rect.left, w.rect.top));
    // Only windows with a class name are published.
    if (FindRecord(h) && !w.className.empty())
        PublishWindow(h, w.className);
    if (FindRecord(h) && (options.style & WS_VISIBLE))
        ShowWindow(h, SW_SHOW);
    return FindRecord(h) ? h : 0;
}

bool DestroyWindow(HWND window) {
    State& s = S();
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    // A window already being destroyed returns true, so a handler that calls DestroyWindow again
    // does nothing.
    if (w->destroying)
        return true;
    w->destroying = true;
    // Owned windows go first.
    std::vector<HWND> owned;
    for (auto& [h, other] : s.windows)
        if (other->owner == window)
            owned.push_back(h);
    for (HWND h : owned)
        DestroyWindow(h);
    if (w->visible) {
        w->visible = false;
        if (s.backend)
            s.backend->SyncVisibility(*w);
    }
    SendMessage(window, WM_DESTROY, 0, 0);
    UnpublishWindow(window);
    if (s.focus == window)
        s.focus = 0;
    // Activation passes to the owner if it still exists and is visible.
    if (s.active == window) {
        s.active = 0;
        if (FindRecord(w->owner) && FindRecord(w->owner)->visible)
            Activate(s, w->owner, WA_ACTIVE);
    }
    // WM_NCDESTROY is the last message. Afterwards the router, backend and queue forget the
    // handle, and the record is freed last, so w stays valid to the end.
    SendMessage(window, WM_NCDESTROY, 0, 0);
    ForgetWindow(window);
    if (s.backend)
        s.backend->DestroyNative(*w);
    UnregisterWindow(window);
    std::erase(s.stacking, window);
    s.windows.erase(window);
    return true;
}

LRESULT DefWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Returning HTCLIENT everywhere means caption moves start only for procedures that return
    // HTCAPTION themselves.
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION)
            BeginCaptionMove(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    // BeginPaint empties the invalid area, so an unhandled WM_PAINT does not repeat.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Returning 1 reports the background as erased, so BeginPaint sets erase to false.
        return 1;
    default:
        return 0;
    }
}

// Returns the visibility from before the call.
bool ShowWindow(HWND window, int command) {
    State& s = S();
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    bool was = w->visible;
    // Minimizing only sets the iconic flag: visibility stays as it was and no WM_SHOWWINDOW is
    // sent.
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
        w->iconic = true;
        if (s.backend)
            s.backend->SyncVisibility(*w);
        return was;
    }
    bool show = command != SW_HIDE;
    if (command == SW_RESTORE || command == SW_SHOWNORMAL)
        w->iconic = false;
    if (show == was) {
        if (s.backend)
            s.backend->SyncVisibility(*w);
        return was;
    }
    // WM_SHOWWINDOW goes out before the state changes; a handler that destroys the window ends the
    // call.
    SendMessage(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (!(w = FindRecord(window)))
        return was;
    w->visible = show;
    if (show) {
        w->style |= WS_VISIBLE;
        // Showing invalidates the whole client with erase, so a WM_PAINT follows.
        Invalidate(*w, nullptr, true);
    } else {
        w->style &= ~WS_VISIBLE;
    }
    if (s.backend)
        s.backend->SyncVisibility(*w);
    // SW_SHOWNA, SW_SHOWNOACTIVATE and WS_EX_NOACTIVATE show the window without raising or
    // activating it.
    bool activate = show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                    !(w->exStyle & WS_EX_NOACTIVATE);
    if (activate) {
        Raise(s, window);
        Activate(s, window, WA_ACTIVE);
        if (s.backend && FindRecord(window))
            s.backend->Focus(FindRecord(window));
    }
    // Hiding the active window deactivates it and hands activation to a visible owner.
    if (!show && s.active == window) {
        HWND owner = w->owner;
        s.active = 0;
        SendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
        if (FindRecord(owner) && FindRecord(owner)->visible)
            Activate(s, owner, WA_ACTIVE);
    }
    return was;
}

bool IsWindowVisible(HWND window) {
    WindowRecord* w = FindRecord(window);
    return w && w->visible;
}

bool IsIconic(HWND window) {
    WindowRecord* w = FindRecord(window);
    return w && w->iconic;
}

// No animation is played and the duration is ignored: AW_HIDE hides, AW_ACTIVATE shows activated,
// and anything else shows without activation.
bool AnimateWindow(HWND window, uint32_t, uint32_t flags) {
    if (!FindRecord(window))
        return Fail();
    ShowWindow(window, (flags & AW_HIDE) ? SW_HIDE : (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    return true;
}

bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags) {
    State& s = S();
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE))
        r = OffsetRect(r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE))
        r = RECT{r.left, r.top, r.left + std::max(width, 0), r.top + std::max(height, 0)};
    // HWND_BOTTOM goes last, and a known window places this one just below it. Anything else (0,
    // HWND_TOPMOST, HWND_NOTOPMOST or an unknown handle) goes first, and Restack then reapplies
    // the topmost and owner rules.
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            w->exStyle &= ~WS_EX_TOPMOST;
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            if (s.backend)
                s.backend->SyncStyle(*w);
        }
        std::erase(s.stacking, window);
        if (insertAfter == HWND_BOTTOM) {
            s.stacking.push_back(window);
        } else if (FindRecord(insertAfter)) {
            auto it = std::find(s.stacking.begin(), s.stacking.end(), insertAfter);
            s.stacking.insert(it == s.stacking.end() ? it : it + 1, window);
        } else {
            s.stacking.insert(s.stacking.begin(), window);
        }
        Restack(s);
    }
    // Nothing is sent when the rectangle is unchanged. A resize resets the image to zeros, and
    // WM_MOVE goes out whenever SWP_NOMOVE is absent, so a resize with SWP_NOMOVE sends none.
    if (r != w->rect) {
        bool sized = RectWidth(r) != w->Width() || RectHeight(r) != w->Height();
        w->rect = r;
        if (sized) {
            w->imageWidth = w->Width();
            w->imageHeight = w->Height();
            w->image.assign(static_cast<size_t>(w->imageWidth) * w->imageHeight, 0);
        }
        UpdateParking(s, *w);
        if (s.backend)
            s.backend->SyncGeometry(*w);
        if (sized && !(flags & SWP_NOREDRAW))
            Invalidate(*w, nullptr, true);
        if (sized)
            SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(RectWidth(r), RectHeight(r)));
        if (FindRecord(window) && !(flags & SWP_NOMOVE))
            SendMessage(window, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
        if (!FindRecord(window))
            return true;
    }
    // SWP_NOACTIVATE only affects how SWP_SHOWWINDOW shows the window.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    return true;
}

bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    // With repaint the whole client is invalidated even when only the position changed; without it
    // a resize is not invalidated.
    bool ok = SetWindowPos(window, 0, x, y, width, height,
                           SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
    if (ok && repaint && (w = FindRecord(window)))
        Invalidate(*w, nullptr, true);
    return ok;
}

// Raises the window without activating or focusing it.
bool BringWindowToTop(HWND window) {
    if (!FindRecord(window))
        return Fail();
    Raise(S(), window);
    return true;
}

bool GetWindowRect(HWND window, RECT* rect) {
    WindowRecord* w = FindRecord(window);
    if (!w || !rect)
        return Fail();
    *rect = w->rect;
    return true;
}

// Windows have no frame here: the client area is the whole window, and client coordinates are
// offsets from its top-left corner.
bool GetClientRect(HWND window, RECT* rect) {
    WindowRecord* w = FindRecord(window);
    if (!w || !rect)
        return Fail();
    *rect = RECT{0, 0, w->Width(), w->Height()};
    return true;
}

bool ClientToScreen(HWND window, POINT* point) {
    WindowRecord* w = FindRecord(window);
    if (!w || !point)
        return Fail();
    point->x += w->rect.left;
    point->y += w->rect.top;
    return true;
}

bool ScreenToClient(HWND window, POINT* point) {
    WindowRecord* w = FindRecord(window);
    if (!w || !point)
        return Fail();
    point->x -= w->rect.left;
    point->y -= w->rect.top;
    return true;
}

HWND WindowFromPoint(POINT point) {
    return HitWindow(point);
}

std::vector<HWND> GetWindowsInZOrder() {
    return S().stacking;
}

HWND GetOwner(HWND window) {
    WindowRecord* w = FindRecord(window);
    return w ? w->owner : 0;
}

// The stored style never holds WS_VISIBLE; GWL_STYLE adds it from the visibility flag.
intptr_t GetWindowLongPtr(HWND window, int index) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail(), 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<intptr_t>(w->style | (w->visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE:
        return static_cast<intptr_t>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default:
        return Fail(ERROR_INVALID_PARAMETER), 0;
    }
}

intptr_t SetWindowLongPtr(HWND window, int index, intptr_t value) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail(), 0;
    // The old value is read first, so for GWL_STYLE it carries WS_VISIBLE.
    intptr_t old = GetWindowLongPtr(window, index);
    switch (index) {
    case GWL_STYLE:
        // WS_VISIBLE in the new value is dropped, so setting the style neither shows nor hides the
        // window; of the two styles, only ex-style changes are passed to the backend.
        w->style = static_cast<uint32_t>(value) & ~WS_VISIBLE;
        break;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<uint32_t>(value);
        if (S().backend)
            S().backend->SyncStyle(*w);
        // A changed WS_EX_TOPMOST can move the window in the stacking order.
        Restack(S());
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        return Fail(ERROR_INVALID_PARAMETER), 0;
    }
    return old;
}

bool SetWindowText(HWND window, std::u16string_view title) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    w->title = title;
    if (S().backend)
        S().backend->SyncTitle(*w);
    return true;
}

std::u16string GetWindowText(HWND window) {
    WindowRecord* w = FindRecord(window);
    return w ? w->title : std::u16string{};
}

std::string GetClassName(HWND window) {
    WindowRecord* w = FindRecord(window);
    return w ? w->className : std::string{};
}

bool SetWindowRegion(HWND window, std::span<const RECT> rects, bool redraw) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    // Empty rectangles are dropped; if none remain, the region is an empty list, which
    // RegionContains treats as containing nothing.
    std::vector<RECT> kept;
    for (const RECT& r : rects)
        if (!IsRectEmpty(r))
            kept.push_back(r);
    w->region = std::move(kept);
    if (S().backend)
        S().backend->SyncRegion(*w);
    if (redraw)
        Invalidate(*w, nullptr, true);
    return true;
}

// Makes the whole window the region again.
bool ResetWindowRegion(HWND window, bool redraw) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    w->region.reset();
    if (S().backend)
        S().backend->SyncRegion(*w);
    if (redraw)
        Invalidate(*w, nullptr, true);
    return true;
}

std::optional<std::vector<RECT>> GetWindowRegion(HWND window) {
    WindowRecord* w = FindRecord(window);
    return w ? w->region : std::nullopt;
}

bool InvalidateRect(HWND window, const RECT* rect, bool erase) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    Invalidate(*w, rect, erase);
    return true;
}

bool ValidateRect(HWND window, const RECT* rect) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    // The invalid area is kept as one rectangle: validating part of it keeps all of it unless
    // the part covers it.
    if (!rect || IntersectRect(*rect, w->invalid) == w->invalid) {
        w->invalid = RECT{};
        w->eraseWanted = false;
    }
    return true;
}

// An unknown window returns false without setting a last error.
bool GetUpdateRect(HWND window, RECT* rect) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return false;
    if (rect)
        *rect = w->invalid;
    return !IsRectEmpty(w->invalid);
}

// Paints synchronously, and only a visible window with something invalid.
bool UpdateWindow(HWND window) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    if (w->visible && !IsRectEmpty(w->invalid))
        SendMessage(window, WM_PAINT, 0, 0);
    return true;
}

bool BeginPaint(HWND window, PAINTSTRUCT* paint) {
    WindowRecord* w = FindRecord(window);
    if (!w || !paint)
        return Fail();
    paint->paint = w->invalid;
    // The invalid area is taken before WM_ERASEBKGND is sent; erase is reported to the painter
    // only when erasing was wanted and the handler returned 0.
    bool erase = w->eraseWanted;
    w->invalid = RECT{};
    w->eraseWanted = false;
    paint->erase = erase && SendMessage(window, WM_ERASEBKGND, 0, 0) == 0;
    return true;
}

bool EndPaint(HWND window, const PAINTSTRUCT*) {
    return FindRecord(window) || Fail();
}

bool PresentWindow(HWND window, const PixelView& buffer, const RECT* area) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    // The buffer must match the image size exactly, with rows width pixels apart. A zero-size
    // window succeeds before the pixels are checked.
    if (buffer.width != w->imageWidth || buffer.height != w->imageHeight)
        return Fail(ERROR_INVALID_PARAMETER);
    if (w->imageWidth == 0 || w->imageHeight == 0)
        return true; // a window without size shows nothing
    if (!buffer.pixels)
        return Fail(ERROR_INVALID_PARAMETER);
    RECT client{0, 0, w->imageWidth, w->imageHeight};
    RECT r = area ? IntersectRect(*area, client) : client;
    if (IsRectEmpty(r))
        return true;
    const size_t width = static_cast<size_t>(buffer.width);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // For a bottom-up buffer, client row y is read from row height - 1 - y: with height 10,
        // row 0 comes from row 9.
        int32_t row = buffer.bottomUp ? buffer.height - 1 - y : y;
        const uint32_t* src = buffer.pixels + static_cast<size_t>(row) * width + r.left;
        std::copy(src, src + RectWidth(r),
                  w->image.data() + static_cast<size_t>(y) * width + r.left);
    }
    // Only the clipped area is copied and passed to the backend.
    if (S().backend)
        S().backend->Present(*w, r);
    return true;
}

// Passing 0 clears the focus, and the previous focus window is returned. WM_SETFOCUS is sent only
// if the WM_KILLFOCUS handler left the focus on this window.
HWND SetFocus(HWND window) {
    State& s = S();
    HWND old = s.focus;
    if (window && !FindRecord(window))
        return Fail(), 0;
    if (old == window)
        return old;
    s.focus = window;
    if (old && FindRecord(old))
        SendMessage(old, WM_KILLFOCUS, window, 0);
    if (window && FindRecord(window) && s.focus == window)
        SendMessage(window, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() {
    return S().focus;
}

bool SetForegroundWindow(HWND window) {
    WindowRecord* w = FindRecord(window);
    if (!w)
        return Fail();
    Raise(S(), window);
    Activate(S(), window, WA_ACTIVE);
    if (S().backend && (w = FindRecord(window)))
        S().backend->Focus(w);
    return true;
}

// The foreground and active windows are the same here, and both cover only this process's windows.
HWND GetForegroundWindow() {
    return S().active;
}
HWND GetActiveWindow() {
    return S().active;
}

bool TrackMouseEvent(const TRACKMOUSEEVENT& request) {
    if (!FindRecord(request.window))
        return Fail();
    return TrackLeave(request.window, request.flags);
}

// Uses the display's pointer when it can tell it, else the last routed position; the call fails
// only for a null point.
bool GetCursorPos(POINT* point) {
    if (!point)
        return false;
    uint32_t buttons = 0;
    if (auto* b = OpenBackend(); b && b->QueryPointer(point, &buttons))
        return true;
    *point = LastPointer();
    return true;
}

// Only the down bit 0x8000 is reported. Mouse buttons come from the display when it can tell them,
// else from the router; keys always come from the router.
int16_t GetAsyncKeyState(int virtualKey) {
    uint32_t bit = virtualKey == VK_LBUTTON   ? MK_LBUTTON
                   : virtualKey == VK_RBUTTON ? MK_RBUTTON
                   : virtualKey == VK_MBUTTON ? MK_MBUTTON
                                              : 0;
    if (bit) {
        POINT p;
        uint32_t buttons = 0;
        if (auto* b = OpenBackend(); !b || !b->QueryPointer(&p, &buttons))
            buttons = ButtonBits();
        return (buttons & bit) ? static_cast<int16_t>(0x8000) : 0;
    }
    return KeyDown(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
}

void SetCursor(Cursor cursor) {
    if (auto* b = OpenBackend())
        b->SetCursor(cursor);
}

// Uses TheBackend, so asking opens a display; the double-click size of 4 matches the router's
// kDoubleClickBox.
int GetSystemMetrics(int index) {
    Backend* b = TheBackend();
    RECT screen = b ? b->ScreenRect() : RECT{};
    switch (index) {
    case SM_CXSCREEN:
        return RectWidth(screen);
    case SM_CYSCREEN:
        return RectHeight(screen);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

bool GetWorkArea(RECT* rect) {
    Backend* b = TheBackend();
    if (!b || !rect)
        return false;
    *rect = b->WorkArea();
    return true;
}

bool GetTaskbarRect(RECT* rect) {
    Backend* b = TheBackend();
    if (!b || !rect)
        return false;
    RECT s = b->ScreenRect();
    RECT w = b->WorkArea();
    // The widest strip the work area leaves free along one edge.
    RECT strips[] = {{s.left, w.bottom, s.right, s.bottom},
                     {s.left, s.top, s.right, w.top},
                     {s.left, s.top, w.left, s.bottom},
                     {w.right, s.top, s.right, s.bottom}};
    // Picks the largest strip; ties keep the earlier one in bottom, top, left, right order. A
    // 1920x1080 screen with work area bottom 1040 gives the bottom strip, 1920x40. Returns false
    // when the work area leaves no strip.
    RECT best{};
    int64_t bestArea = 0;
    for (const RECT& r : strips) {
        int64_t a = IsRectEmpty(r) ? 0 : int64_t{RectWidth(r)} * RectHeight(r);
        if (a > bestArea) {
            best = r;
            bestArea = a;
        }
    }
    if (bestArea == 0)
        return false;
    *rect = best;
    return true;
}

// The icon is stored top down so that InstallBackend can give it to later backends; a view without
// pixels or size clears it, and the backend then gets an empty vector.
void SetApplicationIcon(const PixelView& icon) {
    State& s = S();
    s.icon.clear();
    s.iconWidth = s.iconHeight = 0;
    if (icon.pixels && icon.width > 0 && icon.height > 0) {
        s.iconWidth = icon.width;
        s.iconHeight = icon.height;
        s.icon.resize(static_cast<size_t>(icon.width) * icon.height);
        for (int32_t y = 0; y < icon.height; ++y) {
            int32_t row = icon.bottomUp ? icon.height - 1 - y : y;
            std::copy_n(icon.pixels + static_cast<size_t>(row) * icon.width, icon.width,
                        s.icon.data() + static_cast<size_t>(y) * icon.width);
        }
    }
    if (s.backend)
        s.backend->SetIcon(s.icon, s.iconWidth, s.iconHeight);
}

} // namespace platform
