/*
 * Drives a top-level window whose back buffer is the frame's own image, and routes the window's
 * messages to the windowless children. The platform calls WindowProc, which finds the frame
 * through FrameOf and calls HandleMessage; that method paints, rebuilds the buffer on size changes
 * and sends mouse, key, wheel and timer messages to a child. Messages it does not consume go to
 * PassOn. The frame tracks a hovered child, a focused child and a map from timer id to target;
 * DetachChild clears all three for a removed child. Present either invalidates the window or
 * copies the buffer to it at once.
 */
#include "ui/host/SkinFrame.h"

#include <algorithm>

#include "platform/Window.h"

namespace ui {

using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// Copies the four edges unchanged; both types use the same coordinates.
platform::RECT ToRECT(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

// BackBuffer and ImageCanvas then read the own image bottom-up, which matches the pixel views
// handed to the platform.
SkinFrame::SkinFrame(const ControlSpec& desc) : SkinControl(desc) {
    SetImageOrder(RowOrder::BottomUp);
}

SkinFrame::~SkinFrame() = default;

// State image 0 is the own image, whichever state is currently shown.
ConstCanvas SkinFrame::BackBuffer() const {
    return CanvasOf(stateImage(0), RowOrder::BottomUp);
}

// Paints the kept background first, then each visible child in creation order, so later children
// cover earlier ones. While the flag is off, any Present on this frame returns at once.
void SkinFrame::Recompose() {
    SetDrawingFlag(false);
    const Canvas buffer = ImageCanvas();
    if (keepBackground_ && !backgroundCopy().empty())
        Put(buffer, 0, 0, CanvasOf(backgroundCopy(), RowOrder::BottomUp), PutMode::Copy);
    for (SkinControl* child : children())
        if (child->visible())
            child->DrawOnto(buffer);
    // Drawing resumes without the per-child updates that enabling would run: the buffer is
    // already complete.
    SetDrawingFlag(true);
    // A single deferred present of the whole client area; the window repaints it later through
    // WM_PAINT and Paint.
    Present(nullptr, false);
}

// Asks the window for the new size and ignores the redraw flag; the buffer is rebuilt when WM_SIZE
// arrives and calls SizeChanged. Nothing happens without a window.
void SkinFrame::Resize(int width, int height, bool) {
    if (window_)
        platform::SetWindowPos(window_, 0, 0, 0, width, height,
                               platform::SWP_NOMOVE | platform::SWP_NOZORDER |
                                   platform::SWP_NOACTIVATE);
}

// A null rectangle means the whole client area. A per-pixel-alpha frame always invalidates, with
// erase, and its later Paint hands over the whole buffer. Otherwise, immediate copies the area
// from the buffer now, and the default invalidates it without erase.
void SkinFrame::Present(const Rect* rect, bool immediate) {
    if (!drawingEnabledFlag() || !window_)
        return;
    const platform::RECT area = rect ? ToRECT(*rect) : client_;
    if (perPixelAlpha_) {
        platform::InvalidateRect(window_, rect ? &area : nullptr, true);
    } else if (immediate) {
        const ConstCanvas buffer = BackBuffer();
        platform::PresentWindow(window_, {buffer.pixels, buffer.width, buffer.height, true}, &area);
    } else {
        platform::InvalidateRect(window_, rect ? &area : nullptr, false);
    }
}

// Queued rather than sent, so the message is handled after the current one. Without a window the
// notification is dropped.
void SkinFrame::PostNotify(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (window_)
        platform::PostMessage(window_, message, wParam, lParam);
}

// Assigning by id replaces any earlier target for that id. Without a window the target is recorded
// but no timer runs.
void SkinFrame::StartTimer(std::uint32_t id, std::uint32_t ms, SkinControl* target) {
    timers_[id] = target;
    if (window_)
        platform::SetTimer(window_, id, ms);
}

void SkinFrame::StopTimer(std::uint32_t id) {
    if (window_)
        platform::KillTimer(window_, id);
    timers_.erase(id);
}

// After the base removes the child, the frame drops its own pointers to it, so later messages
// cannot reach it. Timers aimed at the child are killed and erased; erase returns the next
// iterator.
void SkinFrame::DetachChild(SkinControl* child) {
    SkinControl::DetachChild(child);
    if (hover_ == child)
        hover_ = nullptr;
    if (focused_ == child) {
        focused_ = nullptr;
        focusedId_ = 0;
    }
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second == child) {
            if (window_)
                platform::KillTimer(window_, it->first);
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns 1 whether or not a child with that id exists.
int SkinFrame::EnableChild(int id, bool enabled) {
    if (SkinControl* child = FindChild(id))
        child->SetEnabled(enabled);
    return 1;
}

int SkinFrame::ShowChild(int id, bool show, bool redraw) {
    if (SkinControl* child = FindChild(id))
        child->SetVisible(show, redraw);
    return 1;
}

// Only stores the grid, which the next SetBackground reads. gridGiven_ never resets, so later
// backgrounds keep this grid instead of DefaultGrid.
void SkinFrame::SetBackgroundGrid(const NineGridSizes& grid, bool repeat) {
    grid_ = grid;
    gridGiven_ = true;
    repeat_ = repeat;
}

// Dropping the old object first means that an empty image or an invalid grid leaves no background.
// The border sizes are stored in either case, and the buffer is rebuilt.
void SkinFrame::SetBackground(const Image& bottomUp, int borderw, int borderh) {
    backgroundObject_.reset();
    if (!bottomUp.empty()) {
        // The drawing objects read pictures upright.
        Image upright = bottomUp;
        // Flips a copy, so the caller's image keeps its bottom-up order.
        FlipRows(CanvasOf(upright));
        if (!gridGiven_)
            grid_ = DefaultGrid(upright.width, upright.height);
        backgroundObject_ = CreateImageObject(upright.width, upright.height, upright.pixels.data());
        const NineGridDescriptor descriptor{
            backgroundObject_ ? &backgroundObject_->image() : nullptr, borderw, borderh, grid_};
        // Without an object, SizeChanged draws no background picture.
        if (!IsGridValid(descriptor))
            backgroundObject_.reset();
    }
    borderw_ = borderw;
    borderh_ = borderh;
    SizeChanged();
}

// Size change: a new back buffer of the client size, the background drawn into it (and kept as
// the background copy), the region cut by the colour key, anchored children moved, every child
// drawn.
void SkinFrame::SizeChanged() {
    // Before the window exists nothing changes. The size comes from the client area, not from the
    // stored rectangle.
    if (!window_)
        return;
    platform::GetClientRect(window_, &client_);
    const int width = platform::RectWidth(client_), height = platform::RectHeight(client_);
    SetSize(width, height);
    // Keeps the top-left corner and sets the size. For example, a rectangle at (10, 20) with a 300
    // by 200 client becomes {10, 20, 310, 220}.
    SetRect(Rect{rect().left, rect().top, rect().left + width, rect().top + height});
    // Clearing the copy first leaves it empty when no picture is drawn, and Recompose then skips
    // it.
    mutableBackground() = Image{};
    SetOwnImage(MakeImage(width, height));
    ShowState(0);
    if (backgroundObject_ && width > 0 && height > 0) {
        const NineGridDescriptor descriptor{&backgroundObject_->image(), borderw_, borderh_, grid_};
        // A repeating background uses the control mode; otherwise the grid is stretched.
        const int mode = repeat_ ? kScaleControl : kScaleStretch;
        auto picture = CreatePicture(*context_, 0, 0, width, height, descriptor, mode);
        if (picture) {
            PaintPicture(*picture, 0, 0, width, height);
            RenderPicture(*picture, ImageCanvas());
        }
        // The copy is taken before any child is drawn, so it holds the background alone.
        if (keepBackground_)
            mutableBackground() = stateImage(0);
    }
    // The region is computed before the children are drawn, so only key-coloured background pixels
    // cut the window.
    UpdateRegion();
    for (SkinControl* child : children()) {
        const int anchoring = child->anchoring();
        if (!(anchoring & (kAnchorRight | kAnchorBottom)))
            continue;
        int left = child->rect().left, top = child->rect().top;
        // Uses the gap recorded at creation. For example, width 400, rightGap 10 and child width
        // 80 give left 310.
        if (anchoring & kAnchorRight)
            left = width - child->rightGap() - child->width();
        if (anchoring & kAnchorBottom)
            top = height - child->bottomGap() - child->height();
        // A hidden child is moved without being redrawn.
        child->MoveTo(left, top, child->visible());
    }
    RedrawChild(nullptr, nullptr);
}

// The union of the horizontal runs of pixels that are not the colour key. Rectangles gather in
// batches of 2,000, each batch one piece of the region.
void SkinFrame::UpdateRegion() {
    const ConstCanvas buffer = BackBuffer();
    std::vector<platform::RECT> runs;
    runs.reserve(100);
    bool anyKey = false;
    for (int y = 0; y < buffer.height; ++y) {
        const std::uint32_t* row = buffer.Row(y);
        // For example, in a row of width 5 with key pixels at x 0 and 3, this yields runs [1,3)
        // and [4,5), each one pixel tall.
        for (int x = 0; x < buffer.width;) {
            if (row[x] == kColorKey) {
                anyKey = true;
                ++x;
                continue;
            }
            const int start = x;
            while (x < buffer.width && row[x] != kColorKey)
                ++x;
            runs.push_back({start, y, x, y + 1});
        }
    }
    // Without any key pixel, including an empty buffer, the region is removed and the whole window
    // shows.
    if (!anyKey)
        platform::ResetWindowRegion(window_, true);
    else
        platform::SetWindowRegion(window_, runs, true);
}

// The BeginPaint and EndPaint pair validates the update area, so the same WM_PAINT does not arrive
// again.
void SkinFrame::Paint() {
    platform::PAINTSTRUCT paint;
    platform::BeginPaint(window_, &paint);
    const ConstCanvas buffer = BackBuffer();
    const platform::PixelView view{buffer.pixels, buffer.width, buffer.height, true};
    // A per-pixel-alpha frame hands over the whole buffer; a plain one the painted part.
    const bool whole = perPixelAlpha_ || platform::IsRectEmpty(paint.paint);
    platform::PresentWindow(window_, view, whole ? nullptr : &paint.paint);
    platform::EndPaint(window_, &paint);
}

LRESULT SkinFrame::PassOn(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The procedure may destroy this frame: it runs on its own reference, and nothing of the
    // frame is touched after it returns.
    const std::shared_ptr<const FrameProc> proc = proc_;
    const HWND window = window_;
    // Without a stored procedure, or with an empty one, the message goes to the default procedure.
    if (!proc || !*proc)
        return platform::DefWindowProc(window, message, wParam, lParam);
    return (*proc)(window, message, wParam, lParam);
}

void SkinFrame::PostActivate() {
    // Posted, so the activation runs after the current mouse message completes.
    platform::PostMessage(window_, platform::WM_ACTIVATE, kActivateOnPress, 0);
}

// The first hit in creation order wins. HitTest requires the child to be visible and enabled and
// the point to lie inside its rectangle.
SkinControl* SkinFrame::ChildAt(Point p) const {
    for (SkinControl* child : children())
        if (child->HitTest(p.x, p.y))
            return child;
    return nullptr;
}

// Lets the leave handlers swallow a leave message when the cursor has only moved between the
// client and non-client areas.
bool SkinFrame::CursorInsideClient() const {
    platform::POINT cursor;
    platform::GetCursorPos(&cursor);
    platform::ScreenToClient(window_, &cursor);
    return platform::PtInRect(client_, cursor);
}

// A disabled frame reports nowhere.
int SkinFrame::HitTestWindow(LPARAM screenPoint) {
    if (!enabled())
        return platform::HTNOWHERE;
    platform::SetCursor(platform::Cursor::Arrow);
    // The high bit set means the left button is down now, so a press that began on a hovered
    // control keeps the mouse in the client area.
    if (hover_ && (platform::GetAsyncKeyState(platform::VK_LBUTTON) & 0x8000))
        return platform::HTCLIENT;
    platform::POINT p{platform::GET_X_LPARAM(screenPoint), platform::GET_Y_LPARAM(screenPoint)};
    platform::ScreenToClient(window_, &p);
    if (ChildAt({p.x, p.y}))
        return platform::HTCLIENT;
    // Empty background, pictures and labels (never enabled) drag the window.
    return platform::HTCAPTION;
}

// The same child gets the move itself. A new child gets a hover after the old one gets a leave. No
// child under the cursor only ends the old hover, and hover_ is cleared before the call.
void SkinFrame::TrackHover(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    SkinControl* found = ChildAt(PointOf(lParam));
    if (found && found == hover_) {
        found->HandleMessage(message, wParam, lParam);
    } else if (found) {
        if (hover_)
            hover_->HandleMessage(platform::WM_MOUSELEAVE, 0, 0);
        hover_ = found;
        found->HandleMessage(platform::WM_MOUSEHOVER, wParam, lParam);
    } else if (hover_) {
        SkinControl* old = hover_;
        hover_ = nullptr;
        old->HandleMessage(platform::WM_MOUSELEAVE, 0, 0);
    }
}

// The focused child keeps receiving messages while the point is inside it, including releases.
// Otherwise the child under the point takes the message, and only a press moves the focus. A press
// on empty space clears the focus; any unhandled message posts activation and returns false.
bool SkinFrame::RouteButton(std::uint32_t message, WPARAM wParam, LPARAM lParam, bool down) {
    const Point p = PointOf(lParam);
    if (down && message == platform::WM_LBUTTONDOWN)
        platform::SetFocus(window_);
    SkinControl* target = nullptr;
    if (focused_ && focused_->HitTest(p.x, p.y)) {
        target = focused_;
    } else if ((target = ChildAt(p)) && down) {
        if (focused_)
            focused_->SetFocused(false);
        target->SetFocused(true);
        focused_ = target;
        focusedId_ = target->id();
    }
    if (target) {
        target->HandleMessage(message, wParam, lParam);
        return true;
    }
    if (down && focused_) {
        focused_->SetFocused(false);
        focused_ = nullptr;
        focusedId_ = 0;
    }
    PostActivate();
    return false;
}

LRESULT SkinFrame::HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    using namespace platform;
    switch (message) {
    case WM_SIZE:
        // The buffer is rebuilt before the procedure runs, so the procedure sees the new size.
        SizeChanged();
        return PassOn(message, wParam, lParam);
    case WM_KILLFOCUS:
        if (focused_) {
            focused_->SetFocused(false);
            focused_ = nullptr;
            focusedId_ = 0;
        }
        return PassOn(message, wParam, lParam);
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Nonzero marks the background as erased; the buffer covers the client area.
        return 1;
    case WM_NCHITTEST:
        return HitTestWindow(lParam);
    case WM_NCMOUSEMOVE:
        // Each TrackMouseEvent request reports one leave. The flag keeps moves from re-arming it,
        // and the leave handler clears the flag.
        if (!trackingNonClient_) {
            trackingNonClient_ = true;
            TrackMouseEvent({TME_LEAVE | TME_NONCLIENT, window_});
        }
        return PassOn(message, wParam, lParam);
    case WM_NCMOUSELEAVE:
        trackingNonClient_ = false;
        if (CursorInsideClient())
            return 0;
        return PassOn(message, wParam, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        PostActivate();
        return PassOn(message, wParam, lParam);
    case WM_KEYDOWN:
        if (!focused_)
            return PassOn(message, wParam, lParam);
        // Tab would move the focus to the next text-entry control; no such control exists, so
        // the focus stays.
        if (wParam == static_cast<WPARAM>(VK_TAB))
            return PassOn(message, wParam, lParam);
        return focused_->HandleMessage(message, wParam, lParam);
    case WM_KEYUP:
    case WM_CHAR:
        if (!focused_)
            return PassOn(message, wParam, lParam);
        return focused_->HandleMessage(message, wParam, lParam);
    case WM_TIMER: {
        // Registered targets take precedence; only unregistered ids are checked against the two
        // animation timers.
        const auto id = static_cast<std::uint32_t>(wParam);
        if (auto it = timers_.find(id); it != timers_.end() && it->second)
            return it->second->HandleMessage(message, wParam, lParam);
        if (id == kBufferAnimationTimer) {
            BufferAnimationStep();
            return 0;
        }
        if (id == kRegionAnimationTimer) {
            RegionAnimationStep();
            return 0;
        }
        return PassOn(message, wParam, lParam);
    }
    case WM_MOUSEMOVE:
        if (!trackingClient_) {
            trackingClient_ = true;
            TrackMouseEvent({TME_LEAVE, window_});
        }
        TrackHover(message, wParam, lParam);
        return PassOn(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        // A double click counts as a press, so it can move the focus.
        if (RouteButton(message, wParam, lParam,
                        message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK))
            return 0;
        return PassOn(message, wParam, lParam);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        // A right double click is not a press here, so it never moves the focus.
        if (RouteButton(message, wParam, lParam, message == WM_RBUTTONDOWN)) {
            PostActivate();
            return 0;
        }
        return PassOn(message, wParam, lParam);
    case WM_MOUSEWHEEL: {
        // Wheel positions arrive in screen coordinates and are converted before the hit test.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window_, &p);
        if (SkinControl* target = ChildAt({p.x, p.y}))
            return target->HandleMessage(message, wParam, lParam);
        return PassOn(message, wParam, lParam);
    }
    case WM_MOUSELEAVE:
        if (hover_) {
            SkinControl* old = hover_;
            hover_ = nullptr;
            old->HandleMessage(WM_MOUSELEAVE, 0, 0);
        }
        trackingClient_ = false;
        if (CursorInsideClient())
            return 0;
        return PassOn(message, wParam, lParam);
    case WM_PRINT:
        Paint();
        return 0;
    case WM_PRINTCLIENT: {
        // Copies the whole buffer, then still passes the message on.
        const ConstCanvas buffer = BackBuffer();
        PresentWindow(window_, {buffer.pixels, buffer.width, buffer.height, true}, nullptr);
        return PassOn(message, wParam, lParam);
    }
    default:
        return PassOn(message, wParam, lParam);
    }
}

// Before a frame pointer is stored in the window's user data, messages go to the default
// procedure.
LRESULT SkinFrame::WindowProc(HWND window, std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    SkinFrame* frame = FrameOf(window);
    if (!frame)
        return platform::DefWindowProc(window, message, wParam, lParam);
    return frame->HandleMessage(message, wParam, lParam);
}

SkinFrame* FrameOf(HWND window) {
    // IsWindow rejects handles whose window no longer exists; otherwise the stored user-data
    // pointer is returned as is.
    if (!window || !platform::IsWindow(window))
        return nullptr;
    return reinterpret_cast<SkinFrame*>(
        platform::GetWindowLongPtr(window, platform::GWLP_USERDATA));
}

} // namespace ui
