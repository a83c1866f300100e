#pragma once
// The frame: one top-level window whose client area is painted from a 32-bit back buffer, with
// every control drawn into that buffer. It owns its controls, routes the window's messages to
// them (hit test and dragging, hover, buttons without capture, wheel, keys, focus), keeps the
// timer table, runs the show and hide animations and presents changed rectangles.
//
// Everything runs on the user-interface thread; other threads only post to the window.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "platform/Geometry.h"
#include "platform/Messages.h"
#include "ui/host/SkinControl.h"
#include "ui/image/Drawing.h"
#include "ui/image/NineGrid.h"

namespace ui {

class SkinFrame;

// Receives every window message that the host does not consume.
using FrameProc = std::function<platform::LRESULT(platform::HWND, std::uint32_t, platform::WPARAM,
                                                  platform::LPARAM)>;
// Creates the frame's controls while drawing is disabled.
using FrameInit = std::function<void(SkinFrame*)>;

// Pixels of exactly this colour are cut out of the window region.
inline constexpr std::uint32_t kColorKey = 0xFFFF00FFu;
// Timers of the buffer (fade, grow, wipe, rise) and region (slide) animations.
inline constexpr std::uint32_t kBufferAnimationTimer = 0x10240;
inline constexpr std::uint32_t kRegionAnimationTimer = 0x10241;
inline constexpr int kAnimationSteps = 10;
// The window class of every frame.
inline constexpr std::string_view kFrameWindowClass = "HOSTKIT_IOS";
inline constexpr int kFrameIconResource = 107;
// wParam of the WM_ACTIVATE a frame posts to itself on presses that no control takes.
inline constexpr platform::WPARAM kActivateOnPress = 10;

class SkinFrame : public SkinControl {
public:
    explicit SkinFrame(const ControlSpec& desc);
    ~SkinFrame() override;

    // Slots the frame overrides.
    void Recompose() override;
    void Resize(int width, int height, bool redraw) override;
    void Present(const Rect* rect, bool immediate) override;
    void PostNotify(std::uint32_t message, platform::WPARAM wParam,
                    platform::LPARAM lParam) override;
    void StartTimer(std::uint32_t id, std::uint32_t ms, SkinControl* target) override;
    void StopTimer(std::uint32_t id) override;
    platform::LRESULT HandleMessage(std::uint32_t message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    void DetachChild(SkinControl* child) override;

    platform::HWND GetWindowHandle() const { return window_; }
    // Find the child and call its SetEnabled or SetVisible; an unknown id does nothing.
    int EnableChild(int id, bool enabled);
    int ShowChild(int id, bool show, bool redraw);
    // 1 fade, 2 grow from the centre, 3 wipe down, 4 rise from the lower edge (buffer animations
    // on a per-pixel-alpha frame; a plain frame fades and grows through the window system and
    // slides for 3 and 4); any other mode shows or hides at once. Returns 0 when the frame is
    // already in that state or a buffer animation is running, else 1.
    int ShowAnimated(bool show, int mode, int ms);
    void SetExtendedStyle(std::uint32_t bits) { exStyle_ = bits; }
    void SetKeepBackground(bool keep) { keepBackground_ = keep; }
    // The background's nine-grid: cx1, cy1, cx2, cy2, cx3, cy3; repeat tiles the widened cells.
    void SetBackgroundGrid(const NineGridSizes& grid, bool repeat);
    // The background picture, bottom-up (as BMP decodes and a PNG background is turned), its
    // grid starting at (borderw, borderh) of the upright picture. A grid that does not fit
    // leaves the frame without background. Runs the size change.
    void SetBackground(const Image& bottomUp, int borderw, int borderh);
    void SetPerPixelAlpha(bool on) { perPixelAlpha_ = on; }
    bool perPixelAlpha() const { return perPixelAlpha_; }
    bool keepBackground() const { return keepBackground_; }
    SkinControl* hoverControl() const { return hover_; }
    SkinControl* focusedControl() const { return focused_; }
    bool animationRunning() const { return animation_.running; }
    // The back buffer, bottom-up.
    ConstCanvas BackBuffer() const;

    // The window procedure every frame window shares: the frame stored in the window's
    // user-data slot handles the message; before it is stored and after it is removed the
    // default procedure does.
    static platform::LRESULT WindowProc(platform::HWND window, std::uint32_t message,
                                        platform::WPARAM wParam, platform::LPARAM lParam);

private:
    friend platform::HWND CreateFrameWindow(platform::HWND, std::u16string_view, FrameProc,
                                            FrameInit, int, int, int, int);
    friend void DestroyFrame(platform::HWND);

    platform::LRESULT PassOn(std::uint32_t message, platform::WPARAM wParam,
                             platform::LPARAM lParam);
    void SizeChanged();
    void UpdateRegion();
    void Paint();
    int HitTestWindow(platform::LPARAM screenPoint);
    void TrackHover(std::uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
    // Left or right button; returns whether a control took the message.
    bool RouteButton(std::uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam,
                     bool down);
    SkinControl* ChildAt(Point p) const;
    bool CursorInsideClient() const;
    void PostActivate();
    void BufferAnimationStep();
    void RegionAnimationStep();
    void EndBufferAnimation();
    void DestroyContents();

    platform::HWND window_ = 0;
    // Shared so that a procedure that destroys its own frame keeps running on a live copy.
    std::shared_ptr<const FrameProc> proc_;
    SkinControl* hover_ = nullptr;
    SkinControl* focused_ = nullptr;
    int focusedId_ = 0;
    bool trackingClient_ = false;
    bool trackingNonClient_ = false;
    std::uint32_t exStyle_ = 0;
    bool perPixelAlpha_ = false;
    bool keepBackground_ = true;
    platform::RECT client_{};
    NineGridSizes grid_;
    bool gridGiven_ = false;
    bool repeat_ = false;
    std::unique_ptr<DrawingContext> context_ = CreateDrawingContext();
    std::unique_ptr<ImageObject> backgroundObject_;
    int borderw_ = 0;
    int borderh_ = 0;
    struct Animation {
        int step = 0;
        int mode = 0;
        bool running = false;       // a buffer or region animation is under way
        bool bufferRunning = false; // the buffer animation's timer is set
        bool show = false;
        Image saved; // the back buffer as it was, bottom-up
        platform::POINT origin;
    } animation_;
    std::map<std::uint32_t, SkinControl*> timers_;
};

// Makes a frame from the layout's [Frame] section and its window (class "HOSTKIT_IOS"). A
// negative position or a size below 1 is taken from the layout. Without a procedure no window is
// made and nothing is returned. The frame is found again through the window's user-data slot.
platform::HWND CreateFrameWindow(platform::HWND owner, std::u16string_view path, FrameProc proc,
                                 FrameInit init, int left, int top, int width, int height);
// Destroys the frame of the window with its controls, timers and window. Safe to call from
// inside the frame's own procedure: nothing touches the frame after that procedure returns.
void DestroyFrame(platform::HWND window);
// The frame whose window this is, or null.
SkinFrame* FrameOf(platform::HWND window);
// Runs messages until the window is gone after a dispatch or WM_QUIT arrives (which is posted
// again, so an outer loop ends too). Mouse input aimed at the window's owners, or at child
// windows outside it, is dropped.
void RunModalLoop(platform::HWND window);
// Centres the window on the screen, keeping its size, and brings it to the top.
void CenterOnScreen(platform::HWND window);

} // namespace ui
