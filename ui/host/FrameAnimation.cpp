// Showing and hiding a frame: at once, through the window system, or in ten timer steps that
// rebuild the back buffer (per-pixel-alpha frames) or slide the window region (plain frames).
#include <algorithm>

#include "platform/Window.h"
#include "ui/host/SkinFrame.h"

namespace ui {

int SkinFrame::ShowAnimated(bool show, int mode, int ms) {
    if (visible() == show)
        return 0;
    // On a per-pixel-alpha frame, modes 1 to 4 redraw the back buffer. On any other frame, modes 1
    // and 2 go to AnimateWindow and 3 and 4 to the region slide. Any other mode shows or hides at
    // once.
    const bool bufferMode = perPixelAlpha_ && mode >= 1 && mode <= 4;
    // A second buffer animation is refused before the visible flag changes, so the flag still
    // matches the one already running.
    if (bufferMode && animation_.bufferRunning)
        return 0;
    SetVisibleFlag(show);
    // The total time is split over the steps, with a floor of 1 ms; with ten steps, 300 ms gives a
    // 30 ms tick and 5 ms gives 1 ms.
    const auto period = static_cast<std::uint32_t>(std::max(1, ms / kAnimationSteps));
    if (bufferMode) {
        // The finished image is set aside and the live buffer blanked. Each step rebuilds from the
        // saved copy, and EndBufferAnimation puts it back.
        animation_.saved = stateImage(0);
        Fill(ImageCanvas(), 0);
        animation_.step = 0;
        animation_.mode = mode;
        animation_.show = show;
        animation_.running = true;
        animation_.bufferRunning = true;
        // The first step runs immediately instead of waiting one period for the timer.
        BufferAnimationStep();
        platform::SetTimer(window_, kBufferAnimationTimer, period);
        return 1;
    }
    if (mode == 1 || mode == 2) {
        std::uint32_t flags = mode == 1 ? platform::AW_BLEND : platform::AW_CENTER;
        if (!show)
            flags |= platform::AW_HIDE;
        animation_.running = true;
        // running is true only for the length of this call.
        platform::AnimateWindow(window_, static_cast<std::uint32_t>(ms), flags);
        animation_.running = false;
        platform::InvalidateRect(window_, nullptr, false);
        return 1;
    }
    if (mode == 3 || mode == 4) {
        // A slide already under way keeps its own origin, step and direction.
        if (!animation_.running) {
            animation_.origin = {0, 0};
            // The client origin in screen coordinates is where the window is put back when the
            // slide finishes.
            platform::ClientToScreen(window_, &animation_.origin);
            animation_.step = 0;
            animation_.show = show;
            animation_.running = true;
            platform::SetTimer(window_, kRegionAnimationTimer, period);
        }
        return 1;
    }
    platform::ShowWindow(window_, show ? platform::SW_SHOW : platform::SW_HIDE);
    if (show)
        platform::InvalidateRect(window_, nullptr, false);
    // An immediate show or hide stops both animation timers. It also finishes a buffer animation
    // in progress, restoring its saved image.
    platform::KillTimer(window_, kBufferAnimationTimer);
    platform::KillTimer(window_, kRegionAnimationTimer);
    if (animation_.bufferRunning)
        EndBufferAnimation();
    return 1;
}

void SkinFrame::BufferAnimationStep() {
    if (animation_.step >= kAnimationSteps) {
        platform::KillTimer(window_, kBufferAnimationTimer);
        EndBufferAnimation();
        return;
    }
    // k is the visible fraction in tenths: showing runs k from 0 to 9, hiding from 10 down to 1.
    const int k = animation_.show ? animation_.step : kAnimationSteps - animation_.step;
    SetDrawingFlag(false);
    const Canvas buffer = ImageCanvas();
    const ConstCanvas saved = CanvasOf(animation_.saved, RowOrder::BottomUp);
    const int w = buffer.width, h = buffer.height;
    Fill(buffer, 0);
    switch (animation_.mode) {
    case 1: // fade: every pixel's alpha times k / 10
        ForEachPut(buffer, 0, 0, saved, saved.Bounds(),
                   [k](std::uint32_t& d, const std::uint32_t& s) {
                       // Only alpha is scaled and the colour bits are kept: source alpha 200 at k
                       // 3 gives 200 * 3 / 10 = 60.
                       const std::uint32_t a = (s >> 24) * std::uint32_t(k) / kAnimationSteps;
                       d = (s & 0x00FFFFFFu) | (a << 24);
                   });
        break;
    case 2: { // grow from the centre
        // For a 200 by 100 buffer at k 4, the rectangle is 80 by 40 at (60, 30), copied from the
        // same place in the saved image.
        const int cw = w * k / kAnimationSteps, ch = h * k / kAnimationSteps;
        const Rect centre{(w - cw) / 2, (h - ch) / 2, (w - cw) / 2 + cw, (h - ch) / 2 + ch};
        Put(buffer, centre.left, centre.top, saved, centre, PutMode::Copy);
        break;
    }
    case 3: // wipe down: the top lines in place
        // Whole tenths of the height: with h 105 and k 5, 10 * 5 = 50 lines, so the last h mod 10
        // lines appear only when the saved image is restored.
        Put(buffer, 0, 0, saved, Rect{0, 0, w, (h / kAnimationSteps) * k}, PutMode::Copy);
        break;
    case 4: { // rise: the top lines at the bottom edge
        const int lines = (h / kAnimationSteps) * k;
        Put(buffer, 0, h - lines, saved, Rect{0, 0, w, lines}, PutMode::Copy);
        break;
    }
    default:
        break;
    }
    platform::PresentWindow(window_, {buffer.pixels, w, h, true}, nullptr);
    // The window is shown, without activation, only after the first buffer has been presented.
    if (animation_.step == 0 && animation_.show)
        platform::ShowWindow(window_, platform::SW_SHOWNA);
    ++animation_.step;
}

void SkinFrame::EndBufferAnimation() {
    // Moving step to the end makes any later step call end at once.
    animation_.step = kAnimationSteps;
    animation_.bufferRunning = false;
    animation_.running = false;
    SetDrawingFlag(true);
    // saved is empty once it has been handed back, so ending a second time leaves the own image
    // alone.
    if (!animation_.saved.empty())
        SetOwnImage(std::move(animation_.saved));
    animation_.saved = Image{};
    ShowState(0);
    if (animation_.show)
        platform::InvalidateRect(window_, nullptr, true);
    else
        platform::ShowWindow(window_, platform::SW_HIDE);
}

void SkinFrame::RegionAnimationStep() {
    const int w = width(), h = height();
    if (animation_.step >= kAnimationSteps) {
        // On the last step the full region is restored and the window returned to its saved
        // origin.
        UpdateRegion();
        platform::SetWindowPos(window_, 0, animation_.origin.x, animation_.origin.y, 0, 0,
                               platform::SWP_NOSIZE | platform::SWP_NOZORDER |
                                   platform::SWP_NOACTIVATE);
        platform::KillTimer(window_, kRegionAnimationTimer);
        SetDrawingFlag(true);
        animation_.running = false;
        if (!visible())
            platform::ShowWindow(window_, platform::SW_HIDE);
        return;
    }
    const int k = animation_.show ? animation_.step : kAnimationSteps - animation_.step;
    SetDrawingFlag(false);
    if (animation_.step == 0 && animation_.show)
        platform::ShowWindow(window_, platform::SW_SHOWNA);
    // The top `shown` rows are kept and the window is moved down by h - shown, so the strip sits
    // on the bottom edge and rises. For h 200 at k 3, rows 0 to 59 show at origin.y + 140.
    const int shown = (h / kAnimationSteps) * k;
    const platform::RECT region{0, 0, w, shown};
    platform::SetWindowRegion(window_, std::span<const platform::RECT>(&region, 1), true);
    platform::SetWindowPos(window_, 0, animation_.origin.x, animation_.origin.y + h - shown, 0, 0,
                           platform::SWP_NOSIZE | platform::SWP_NOZORDER |
                               platform::SWP_NOACTIVATE);
    ++animation_.step;
}

} // namespace ui
