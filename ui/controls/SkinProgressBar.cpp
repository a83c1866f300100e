#include "ui/controls/SkinProgressBar.h"

#include <algorithm>

namespace ui {

namespace {

// A copy of `face` the size of the bar, clipped or padded with transparent pixels.
Image BarSized(const Image& face, int width, int height) {
    Image out = MakeImage(width, height);
    Put(CanvasOf(out), 0, 0, CanvasOf(face), PutMode::Copy);
    return out;
}

} // namespace

int SkinProgressBar::SetPosition(int position) {
    const int previous = position_;
    if (position == position_)
        return previous;
    if (parent())
        parent()->EraseChild(this);
    position_ = static_cast<unsigned>(position) < 100u ? position : 100;
    Update();
    return previous;
}

void SkinProgressBar::SetTrackImage(const Image& face, int which) {
    if (which == 0)
        face0_ = BarSized(face, width(), height());
    else if (which == 1)
        face1_ = BarSized(face, width(), height());
    Update();
}

void SkinProgressBar::SetFill(const Image& strip, int start, int range) {
    strip_ = strip;
    stripStart_ = start;
    stripRange_ = range < 1 ? width() : range;
    StartTimer(kProgressTimer, kProgressTimerMs, this);
}

void SkinProgressBar::Update() {
    const Canvas own = ImageCanvas();
    Fill(own, 0);
    Put(own, 0, 0, CanvasOf(face0_), PutMode::Copy);
    int filled = std::min(position_ * width() / 100, width());
    if (!face1_.empty())
        Put(own, 0, 0, CanvasOf(face1_), Rect{0, 0, filled, height()}, PutMode::Copy);
    if (!strip_.empty() && filled >= 1) {
        filled = std::min(filled, stripRange_);
        const int w = strip_.width, o = offset_;
        // Puts `part` of the strip at column x, nothing of it at or beyond column `filled`.
        auto putUpToFill = [&](int x, Rect part) {
            part.right = std::min(part.right, part.left + std::max(0, filled - x));
            Put(own, x, 0, CanvasOf(strip_), part, PutMode::Blend);
        };
        if (o < w) // sliding in from the left: its last o columns at the entry column
            putUpToFill(kProgressStripX, Rect{w - o, 0, w, strip_.height});
        else
            putUpToFill(o - w, Rect{0, 0, w, strip_.height});
        if (o >= w + filled)
            offset_ = 0;
    }
    SkinControl::Update();
}

platform::LRESULT SkinProgressBar::OnTimer(std::uint32_t) {
    if (visible() && position_ > 0) {
        offset_ += 2;
        Update();
    }
    return 0;
}

} // namespace ui
