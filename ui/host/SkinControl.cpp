/*
 * Base behaviour for every control and for the frame. Each control owns its children and its state
 * images, and image 0 is its drawing surface. Update asks the parent's RedrawChild to rebuild the
 * child's area from the parent's background and the visible siblings. That parent then passes its
 * own rectangle upward until the topmost control presents. Notifications and timers climb the same
 * parent chain, and IsDrawingEnabled reads the flag of the topmost ancestor. HandleMessage splits
 * mouse, timer and key messages into virtual On* handlers.
 */
#include "ui/host/SkinControl.h"

#include <algorithm>

#include "ui/image/ScaleNineGrid.h"
#include "ui/text/TextMetrics.h"

namespace ui {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

const Image kNoImage;

} // namespace

SkinControl::SkinControl(const ControlSpec& desc)
    : id_(desc.id), group_(desc.group), type_(desc.type), style_(desc.style), rect_(desc.rect),
      parent_(desc.parent), anchoring_(desc.anchoring) {
    // SetChildOrigin stores the origin negated, so with a border of 8 a spec rectangle at left 10
    // lands at 2.
    if (parent_)
        rect_ = Offset(rect_, parent_->childOriginX_, parent_->childOriginY_);
    width_ = rect_.Width();
    height_ = rect_.Height();
    // A frame gets no image 0 here; every other control starts with a blank surface of its size.
    if (type_ != kControlFrame)
        states_[0] = MakeImage(width_, height_);
    enabled_ = (style_ & kStyleEnabled) != 0;
    visible_ = (style_ & kStyleVisible) != 0;
    // Joining the parent's list hands ownership to it, since the parent's destructor deletes
    // listed children.
    if (parent_)
        parent_->children_.push_back(this);
    RecomputeLineHeight();
    // With anchoring, the gaps to the parent's right and bottom edges are kept: parent width 300
    // and right 280 give rightGap_ 20.
    if (anchoring_ && parent_) {
        rightGap_ = parent_->width_ - rect_.right;
        bottomGap_ = parent_->height_ - rect_.bottom;
    }
}

SkinControl::~SkinControl() {
    // Children are owned by their parent and go with it.
    for (SkinControl* child : children_)
        delete child;
}

int SkinControl::SetVisible(bool show, bool redraw) {
    // Returns 1 when nothing changes or when redraw is false, whatever the visibility; only a
    // redrawn hide returns 0.
    if (visible_ == show)
        return 1;
    visible_ = show;
    if (!redraw)
        return 1;
    if (show) {
        RequestUpdate();
    } else if (parent_) {
        // Hiding rebuilds the control's area in the parent from the background and the other
        // children, then presents the parent.
        parent_->EraseChild(this);
        parent_->Present(nullptr, false);
    }
    return visible_ ? 1 : 0;
}

int SkinControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (IsDrawingEnabled() && visible_)
        RequestUpdate();
    return enabled_ ? 1 : 0;
}

bool SkinControl::IsDrawingEnabled() const {
    const SkinControl* top = this;
    // Walks to the topmost ancestor, so turning drawing off on a frame silences every control
    // beneath it.
    while (top->parent_)
        top = top->parent_;
    return top->drawingEnabled_;
}

// Background first, then the children in list order, so later children end up on top.
void SkinControl::Recompose() {
    Canvas own = ImageCanvas();
    if (!background_.empty())
        Put(own, 0, 0, CanvasOf(background_, order_), PutMode::Copy);
    for (SkinControl* child : children_)
        child->DrawOnto(own);
}

void SkinControl::AddDirtyRect(const Rect& rect) {
    dirty_.push_back(rect);
}

int SkinControl::DirtyRectCount() const {
    return static_cast<int>(dirty_.size());
}

int SkinControl::GetDirtyRect(int index, Rect* out) const {
    if (out && index >= 0 && index < DirtyRectCount())
        *out = dirty_[std::size_t(index)];
    // Returns 1 even for an index out of range, in which case *out is left unchanged.
    return 1;
}

void SkinControl::ClearDirtyRects() {
    // Swapping with an empty vector frees the storage, not just the elements.
    std::vector<Rect>().swap(dirty_);
}

void SkinControl::RedrawChild(SkinControl* child, const Rect* rect) {
    const Canvas own = ImageCanvas();
    // There are four cases. A child over a background repaints its area, or only its dirty
    // rectangles. A child without a background is drawn over what is there. With no child, a
    // background repaints the whole surface, and without one every child is drawn over the current
    // image.
    if (child && !background_.empty()) {
        // The changed area is built again from the background up, every visible child in
        // creation order: the child keeps its place under later siblings, and partly
        // transparent pixels are never blended twice.
        if (child->dirty_.empty()) {
            RepaintArea(child->rect_, nullptr);
        } else {
            for (const Rect& r : child->dirty_)
                RepaintArea(Offset(r, child->rect_.left, child->rect_.top), nullptr);
        }
    } else if (child) {
        child->DrawOnto(own);
    } else if (!background_.empty()) {
        RepaintArea(Rect{0, 0, width_, height_}, nullptr);
    } else {
        for (SkinControl* c : children_)
            c->DrawOnto(own);
    }
    // A nested control forwards upward with its own rectangle, so each level receives the area in
    // its own coordinates; only the top presents.
    if (parent_) {
        parent_->RedrawChild(this, &rect_);
        return;
    }
    // A static child is presented immediately; other children use the deferred form.
    const bool immediate = child && child->type_ == kControlStatic;
    // Dirty rectangles are child-relative: a dirty (2, 2, 10, 10) on a child at (50, 40) presents
    // (52, 42, 60, 50). They are cleared once presented.
    if (child && child->DirtyRectCount() > 0) {
        for (const Rect& r : child->dirty_) {
            const Rect moved = Offset(r, child->rect_.left, child->rect_.top);
            Present(&moved, immediate);
        }
        child->ClearDirtyRects();
        return;
    }
    Present(rect, immediate);
}

void SkinControl::EraseChild(SkinControl* child) {
    // Without a background there is nothing to rebuild from, so erasing does nothing.
    if (!child || background_.empty() || ownImage().empty())
        return;
    RepaintArea(child->rect_, child);
}

void SkinControl::RepaintArea(const Rect& area, const SkinControl* skip) {
    const Canvas own = ImageCanvas();
    // Copies background for just the area, then repaints the overlapping children in list order,
    // matching what a full Recompose gives there.
    Put(own, area.left, area.top, CanvasOf(background_, order_), area, PutMode::Copy);
    // Every visible child that overlaps, before and after `skip` alike, drawn only where it
    // meets the area.
    for (SkinControl* c : children_) {
        if (c == skip || !c->visible_)
            continue;
        const Rect part = Intersect(c->rect_, area);
        if (!IsEmpty(part))
            c->DrawPart(own, Offset(part, -c->rect_.left, -c->rect_.top));
    }
}

void SkinControl::DrawPart(const Canvas& canvas, const Rect& part) const {
    const Image& image = currentImage();
    // Only the top-left corner is tested against the canvas; Put clips the rest.
    if (!visible_ || image.empty() || !canvas.Contains(rect_.left, rect_.top))
        return;
    Put(canvas, rect_.left + part.left, rect_.top + part.top, CanvasOf(image), part,
        copy_ ? PutMode::Copy : PutMode::Blend);
}

void SkinControl::DrawOnto(const Canvas& canvas) {
    const Image& image = currentImage();
    if (!visible_ || image.empty())
        return;
    // A control whose position lies outside the canvas draws nothing; otherwise it is clipped.
    if (!canvas.Contains(rect_.left, rect_.top))
        return;
    const PutMode mode = copy_ ? PutMode::Copy : PutMode::Blend;
    const ConstCanvas source = CanvasOf(image);
    // With no dirty rectangles the whole image is drawn; otherwise only the listed parts, each at
    // its own offset.
    if (dirty_.empty()) {
        Put(canvas, rect_.left, rect_.top, source, mode);
        return;
    }
    for (const Rect& r : dirty_)
        Put(canvas, rect_.left + r.left, rect_.top + r.top, source, r, mode);
}

int SkinControl::SetFocused(bool focused) {
    focused_ = focused;
    return focused_ ? 1 : 0;
}

bool SkinControl::IsFocused() const {
    return focused_;
}

void SkinControl::SetTextAlign(int code) {
    textAlign_ = code;
}

void SkinControl::SetSpacing(int charSpacing, int rowSpacing) {
    charSpacing_ = charSpacing;
    rowSpacing_ = rowSpacing;
}

void SkinControl::SetFontSize(int points) {
    fontSize_ = points;
    RecomputeLineHeight();
    RequestUpdate();
}

void SkinControl::SetFontName(std::u16string_view name) {
    // Longer names are cut to kMaxFontNameChars; the line height follows the new font.
    fontName_ = std::u16string(name.substr(0, kMaxFontNameChars));
    RecomputeLineHeight();
    RequestUpdate();
}

void SkinControl::SetTextColor(std::uint32_t argb) {
    textColor_ = argb;
    RequestUpdate();
}

void SkinControl::SetFontStyle(int bits) {
    fontStyle_ = bits;
    RequestUpdate();
}

void SkinControl::Resize(int width, int height, bool redraw) {
    // The old area is erased before the rectangle changes. Only image 0 is replaced, so the other
    // state images keep their old size.
    if (parent_)
        parent_->EraseChild(this);
    rect_.right = rect_.left + width;
    rect_.bottom = rect_.top + height;
    SetSize(width, height);
    states_[0] = MakeImage(width_, height_);
    current_ = 0;
    if (!background_.empty() && !states_[0].empty()) {
        // One cell, stretched whole to the new size.
        NineGridSizes whole;
        whole.cx2 = background_.width;
        whole.cy2 = background_.height;
        background_ = ScaleNineGrid(background_.pixels.data(), background_.width,
                                    background_.height, width_, height_, &whole, 1);
        Put(ImageCanvas(), 0, 0, CanvasOf(background_, order_), PutMode::Copy);
    }
    if (redraw)
        Update();
}

// A child asks its parent to redraw it. The topmost control redraws itself with no child, which
// repaints its whole surface.
void SkinControl::Update() {
    if (parent_)
        parent_->RedrawChild(this, &rect_);
    else
        RedrawChild(nullptr, &rect_);
}

void SkinControl::Present(const Rect*, bool) {
    // Only the frame shows anything; a control's present draws its children up to the frame.
    if (parent_)
        RedrawChild(nullptr, &rect_);
}

void SkinControl::PostNotify(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    // Climbs the parent chain; at a control with no parent, this base version drops the
    // notification.
    if (parent_)
        parent_->PostNotify(message, wParam, lParam);
}

void SkinControl::StartTimer(std::uint32_t id, std::uint32_t ms, SkinControl* to) {
    // `to` is passed up unchanged, so the timer stays addressed to the control that asked.
    if (parent_)
        parent_->StartTimer(id, ms, to);
}

void SkinControl::StopTimer(std::uint32_t id) {
    if (parent_)
        parent_->StopTimer(id);
}

LRESULT SkinControl::HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case platform::WM_MOUSEMOVE:
        return OnMouseMove(PointOf(lParam));
    case platform::WM_MOUSEHOVER:
        return OnHover(PointOf(lParam));
    case platform::WM_MOUSELEAVE:
        return OnLeave();
    case platform::WM_LBUTTONDOWN:
        return OnPress(PointOf(lParam));
    case platform::WM_LBUTTONUP:
        return OnRelease(PointOf(lParam));
    case platform::WM_LBUTTONDBLCLK:
        return OnDoubleClick(PointOf(lParam));
    case platform::WM_RBUTTONDOWN:
    case platform::WM_RBUTTONDBLCLK:
        return OnRightPress(PointOf(lParam));
    case platform::WM_MOUSEWHEEL:
        return OnWheel(PointOf(lParam), platform::GET_WHEEL_DELTA_WPARAM(wParam));
    case platform::WM_TIMER:
        return OnTimer(static_cast<std::uint32_t>(wParam));
    case platform::WM_KEYDOWN:
    case platform::WM_KEYUP:
    case platform::WM_CHAR:
        return OnKey(message, static_cast<int>(wParam));
    default:
        return 0;
    }
}

bool SkinControl::HitTest(int x, int y) const {
    // Hidden or disabled controls are never hit.
    return visible_ && enabled_ && Contains(rect_, Point{x, y});
}

int SkinControl::SetStateImage(const Image& image, int state) {
    // A state out of range returns 0 and changes nothing.
    if (state < 0 || state >= kStateImages)
        return 0;
    Image& slot = states_[std::size_t(state)];
    // Created at the control's size on first use; the source is copied in at (0, 0), clipped to
    // that size.
    if (slot.empty())
        slot = MakeImage(width_, height_);
    Put(CanvasOf(slot), 0, 0, CanvasOf(image), PutMode::Copy);
    RequestUpdate();
    return 1;
}

bool SkinControl::CopyParentBackground(const Rect& rect, Image& out) const {
    if (IsEmpty(rect) || !parent_ || parent_->background_.empty())
        return false;
    // `out` is reused only if it already has the rectangle's size.
    if (out.width != rect.Width() || out.height != rect.Height() || out.empty())
        out = MakeImage(rect.Width(), rect.Height());
    // Clipped to the background on every side: a rectangle reaching past it leaves those
    // pixels as they were.
    Put(CanvasOf(out), 0, 0, CanvasOf(parent_->background_, parent_->order_), rect, PutMode::Copy);
    return true;
}

void SkinControl::FillBackground(std::uint32_t argb) {
    // The colour is remembered so that a later redraw, such as SkinStatic's, can lay it under the
    // text again.
    backgroundFill_ = argb;
    Fill(ImageCanvas(), argb);
}

void SkinControl::SetChildOrigin(int x, int y) {
    childOriginX_ = -x;
    childOriginY_ = -y;
}

void SkinControl::MoveTo(int left, int top, bool redraw) {
    // The old area is erased first so no copy of the control stays at its previous place.
    if (parent_)
        parent_->EraseChild(this);
    rect_ = Rect{left, top, left + width_, top + height_};
    if (redraw)
        RequestUpdate();
}

void SkinControl::SetDrawingEnabled(bool enabled) {
    drawingEnabled_ = enabled;
    // Turning drawing back on for a frame makes its visible children update to catch up. Other
    // controls only store the flag, which IsDrawingEnabled reads from the top anyway.
    if (enabled && type_ == kControlFrame)
        for (SkinControl* child : children_)
            if (child->visible_)
                child->RequestUpdate();
}

SkinControl* SkinControl::FindChild(int id) const {
    // Returns the first match in list order, or nullptr.
    for (SkinControl* child : children_)
        if (child->id_ == id)
            return child;
    return nullptr;
}

void SkinControl::DetachChild(SkinControl* child) {
    // Removes every occurrence from the list but deletes nothing; the caller then owns the child.
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

const Image& SkinControl::currentImage() const {
    // A state never given an image falls back to image 0.
    const Image& chosen = states_[std::size_t(current_)];
    return chosen.empty() ? states_[0] : chosen;
}

bool SkinControl::HasStateImage(int state) const {
    return state >= 0 && state < kStateImages && !states_[std::size_t(state)].empty();
}

const Image& SkinControl::stateImage(int state) const {
    return (state >= 0 && state < kStateImages) ? states_[std::size_t(state)] : kNoImage;
}

Canvas SkinControl::ImageCanvas() {
    return CanvasOf(states_[0], order_);
}

Point SkinControl::PointOf(LPARAM lParam) {
    return {platform::GET_X_LPARAM(lParam), platform::GET_Y_LPARAM(lParam)};
}

void SkinControl::RequestUpdate() {
    // Only these type codes redraw on request. Any other, such as a frame (7), ignores
    // RequestUpdate.
    const bool drawn = (type_ >= 1 && type_ <= 5) || (type_ >= 9 && type_ <= 14) || type_ == 16 ||
                       (type_ >= 18 && type_ <= 21);
    if (drawn)
        Update();
}

Image& SkinControl::mutableStateImage(int state) {
    // The state is clamped rather than refused, so -1 gives image 0; an empty slot is created at
    // the control's size.
    Image& slot = states_[std::size_t(std::clamp(state, 0, kStateImages - 1))];
    if (slot.empty())
        slot = MakeImage(width_, height_);
    return slot;
}

void SkinControl::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void SkinControl::RecomputeLineHeight() {
    lineHeight_ = FontLineHeight(fontName_, fontSize_);
}

} // namespace ui
