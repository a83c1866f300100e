#pragma once
// The base of every windowless control: its rectangle in the frame, its images, its font and the
// composition of children into its own image. A control draws into its parent's image; the
// frame's image is the back buffer of its window.
//
// The 27 virtual operations below keep their slot order (0 to 26). Only the base reads a window
// message's parameters: HandleMessage decodes them and calls the handler named after the event
// (OnPress, OnRelease, OnHover, OnTimer, ...), which control classes override.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Messages.h"
#include "ui/image/Canvas.h"
#include "ui/image/Image.h"
#include "ui/image/Rect.h"

namespace ui {

// Control type codes. Other codes from 1 to 21 (but 15) are kept for classes that nothing makes.
enum ControlType : int {
    kControlStatic = 1,
    kControlButton = 2,
    kControlFrame = 7,
    kControlProgressBar = 9,
};

// Style bits: visible and enabled at creation.
inline constexpr std::uint32_t kStyleVisible = 0x200;
inline constexpr std::uint32_t kStyleEnabled = 0x800;
// Anchoring bits: keep the distance to the parent's right, bottom edge when it is resized.
inline constexpr int kAnchorRight = 1;
inline constexpr int kAnchorBottom = 2;
// State images 0 (the own image) to 5.
inline constexpr int kStateImages = 6;
// Longest font face name a control keeps.
inline constexpr std::size_t kMaxFontNameChars = 31;

struct Point {
    int x = 0;
    int y = 0;
};

inline bool Contains(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The creation arguments of a control (the factory's parameters).
struct ControlSpec {
    int id = 0;
    int group = 0;
    int type = kControlStatic;
    std::uint32_t style = 0;
    int anchoring = 0;
    Rect rect; // in the parent's client coordinates, before the parent's child origin offset
    class SkinControl* parent = nullptr;
};

class SkinControl {
public:
    // Base creation: stores the arguments, shifts the rectangle by the parent's child origin,
    // allocates the zero-filled own image (not for the frame, whose image is its back buffer),
    // takes the enabled and visible flags from the style, appends itself to the parent's children
    // (which then own it), sets the font defaults and records the anchoring gaps.
    explicit SkinControl(const ControlSpec& desc);
    virtual ~SkinControl();
    SkinControl(const SkinControl&) = delete;
    SkinControl& operator=(const SkinControl&) = delete;

    // Slot 0. Hiding erases the control from the parent and presents the whole window.
    virtual int SetVisible(bool show, bool redraw);
    virtual int SetEnabled(bool enabled);                                   // 1
    virtual bool IsDrawingEnabled() const;                                  // 2
    virtual void Recompose();                                               // 3
    virtual void AddDirtyRect(const Rect& rect);                            // 4
    virtual int DirtyRectCount() const;                                     // 5
    virtual int GetDirtyRect(int index, Rect* out) const;                   // 6
    virtual void ClearDirtyRects();                                         // 7
    virtual void RedrawChild(SkinControl* child, const Rect* rect);         // 8
    virtual void EraseChild(SkinControl* child);                            // 9
    virtual void DrawOnto(const Canvas& canvas);                            // 10
    virtual int SetFocused(bool focused);                                   // 11
    virtual bool IsFocused() const;                                         // 12
    virtual void Reserved() {}                                              // 13
    virtual void SetTextAlign(int code);                                    // 14
    virtual void SetSpacing(int charSpacing, int rowSpacing);               // 15
    virtual void SetFontSize(int points);                                   // 16
    virtual void SetFontName(std::u16string_view name);                     // 17
    virtual void SetTextColor(std::uint32_t argb);                          // 18
    virtual void SetFontStyle(int bits);                                    // 19
    virtual void Resize(int width, int height, bool redraw);                // 20
    virtual void Update();                                                  // 21
    virtual void Present(const Rect* rect, bool immediate);                 // 22
    virtual void PostNotify(std::uint32_t message, platform::WPARAM wParam, // 23
                            platform::LPARAM lParam);
    virtual void StartTimer(std::uint32_t id, std::uint32_t ms, SkinControl* to); // 24
    virtual void StopTimer(std::uint32_t id);                                     // 25
    virtual platform::LRESULT HandleMessage(std::uint32_t message,                // 26
                                            platform::WPARAM wParam, platform::LPARAM lParam);

    // Visible, enabled and the point inside the rectangle (right and bottom edges outside).
    bool HitTest(int x, int y) const;
    // Copies the image into state slot 0..5 (1 to 5 made on first use) and updates; 0 for any
    // other state. The image is clipped to the control's size.
    int SetStateImage(const Image& image, int state);
    // The parent's background copy under `rect` (frame client coordinates) into `out`, a top-down
    // image of the rectangle's size; parts outside the background stay transparent. False when
    // the rectangle is empty or the parent keeps no background.
    bool CopyParentBackground(const Rect& rect, Image& out) const;
    // Sets the background fill colour and fills the own image with it.
    void FillBackground(std::uint32_t argb);
    // Children are created shifted by (-x, -y).
    void SetChildOrigin(int x, int y);
    // Erased from the parent, moved keeping its size, updated when `redraw`.
    void MoveTo(int left, int top, bool redraw);
    // On a frame, enabling again updates every visible child.
    void SetDrawingEnabled(bool enabled);
    SkinControl* FindChild(int id) const;
    // Takes a child out of the list without destroying it (the caller then owns it); the frame
    // also forgets it as hover, focus and timer target.
    virtual void DetachChild(SkinControl* child);

    int type() const { return type_; }
    int id() const { return id_; }
    int group() const { return group_; }
    std::uint32_t style() const { return style_; }
    SkinControl* parent() const { return parent_; }
    const Rect& rect() const { return rect_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int anchoring() const { return anchoring_; }
    int rightGap() const { return rightGap_; }
    int bottomGap() const { return bottomGap_; }
    bool enabled() const { return enabled_; }
    bool visible() const { return visible_; }
    bool copyMode() const { return copy_; }
    void SetCopyMode(bool copy) { copy_ = copy; }
    int fontSize() const { return fontSize_; }
    int lineHeight() const { return lineHeight_; }
    const std::u16string& fontName() const { return fontName_; }
    int fontStyle() const { return fontStyle_; }
    int textAlign() const { return textAlign_; }
    int charSpacing() const { return charSpacing_; }
    int rowSpacing() const { return rowSpacing_; }
    std::uint32_t textColor() const { return textColor_; }
    std::uint32_t backgroundFill() const { return backgroundFill_; }
    const std::vector<SkinControl*>& children() const { return children_; }
    // The state image shown now, and whether a slot was ever given.
    const Image& currentImage() const;
    int currentState() const { return current_; }
    bool HasStateImage(int state) const;
    const Image& stateImage(int state) const;
    // The background copy (same row order as the own image), empty when none is kept.
    const Image& backgroundCopy() const { return background_; }
    // The own image as a canvas (the frame's runs bottom-up).
    Canvas ImageCanvas();

protected:
    // Event handlers called by HandleMessage with decoded parameters; each returns the window
    // procedure's result (0 unless a class says otherwise).
    virtual platform::LRESULT OnMouseMove(Point) { return 0; }
    virtual platform::LRESULT OnHover(Point) { return 0; }
    virtual platform::LRESULT OnLeave() { return 0; }
    virtual platform::LRESULT OnPress(Point) { return 0; }
    virtual platform::LRESULT OnRelease(Point) { return 0; }
    virtual platform::LRESULT OnDoubleClick(Point) { return 0; }
    virtual platform::LRESULT OnRightPress(Point) { return 0; }
    virtual platform::LRESULT OnWheel(Point, int /*delta*/) { return 0; }
    virtual platform::LRESULT OnTimer(std::uint32_t /*id*/) { return 0; }
    virtual platform::LRESULT OnKey(std::uint32_t /*message*/, int /*key*/) { return 0; }

    static Point PointOf(platform::LPARAM lParam);
    // What base operations that change the look call: Update for every drawn type, nothing for
    // a frame.
    void RequestUpdate();
    // Shows state image `state` (falls back to the own image when that slot was never given).
    void ShowState(int state) { current_ = state; }
    Image& ownImage() { return states_[0]; }
    Image& mutableStateImage(int state);
    void SetOwnImage(Image image) { states_[0] = std::move(image); }
    RowOrder imageOrder() const { return order_; }
    void SetImageOrder(RowOrder order) { order_ = order; }
    Image& mutableBackground() { return background_; }
    void SetSize(int width, int height);
    void SetRect(const Rect& rect) { rect_ = rect; }
    void SetVisibleFlag(bool visible) { visible_ = visible; }
    void SetEnabledFlag(bool enabled) { enabled_ = enabled; }
    bool drawingEnabledFlag() const { return drawingEnabled_; }
    // Stores the drawing flag without the updates that SetDrawingEnabled runs.
    void SetDrawingFlag(bool enabled) { drawingEnabled_ = enabled; }
    std::vector<SkinControl*>& mutableChildren() { return children_; }

private:
    void RecomputeLineHeight();
    // Restores the background under `area` (own coordinates) and draws the part of every
    // visible child but `skip` that lies in it, in creation order.
    void RepaintArea(const Rect& area, const SkinControl* skip);
    // Draws only `part` (the control's own coordinates) of the current image onto the canvas.
    void DrawPart(const Canvas& canvas, const Rect& part) const;

    // Font and text.
    int fontSize_ = 9;
    int lineHeight_ = 0;
    std::u16string fontName_ = u"Tahoma";
    int textAlign_ = 0;
    int fontStyle_ = 0;
    int charSpacing_ = 0;
    int rowSpacing_ = 0;
    std::uint32_t textColor_ = 0xFF000001u;
    std::vector<Rect> dirty_;
    // Identity and geometry.
    int id_ = 0;
    int group_ = 0;
    int type_ = 0;
    std::uint32_t style_ = 0;
    Rect rect_;
    SkinControl* parent_ = nullptr; // not owned: the parent owns this control
    int anchoring_ = 0;
    int rightGap_ = 0;
    int bottomGap_ = 0;
    int width_ = 0;
    int height_ = 0;
    int childOriginX_ = 0;
    int childOriginY_ = 0;
    // Flags and images.
    std::uint32_t backgroundFill_ = 0;
    bool copy_ = false;
    bool enabled_ = false;
    bool visible_ = false;
    bool focused_ = false;
    bool drawingEnabled_ = true;
    RowOrder order_ = RowOrder::TopDown;
    std::array<Image, kStateImages> states_; // 0: the own image
    int current_ = 0;
    Image background_;
    std::vector<SkinControl*> children_; // owned, in creation order
};

} // namespace ui
