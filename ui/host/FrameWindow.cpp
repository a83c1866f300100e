// Frames and their windows: creation from a layout, destruction, the modal loop, centring.
#include <memory>

#include "platform/Module.h"
#include "platform/Window.h"
#include "ui/host/FrameBackground.h"
#include "ui/host/SkinFrame.h"
#include "ui/image/DecodePng.h"
#include "ui/skin/SkinReaders.h"

namespace ui {

using platform::HWND;

namespace {

// What registering the frames' window class does once: the program's icon (resource ICON/107,
// a PNG) becomes the icon of every window. Later calls do nothing, as a repeated registration
// would fail harmlessly.
void RegisterFrameClass() {
    static bool registered = false; // frames are made on the UI thread only
    if (registered)
        return;
    registered = true;
    // If the icon fails to decode, no application icon is set; registered stays true, so there is
    // no retry.
    const ui::Image icon = ui::DecodePng(platform::FindResource("ICON", kFrameIconResource));
    if (!icon.empty())
        platform::SetApplicationIcon({icon.pixels.data(), icon.width, icon.height, false});
}

} // namespace

HWND CreateFrameWindow(HWND owner, std::u16string_view path, FrameProc proc, FrameInit init,
                       int left, int top, int width, int height) {
    // Each flag is true for any non-zero value read from section 0 of the layout.
    const bool pop = GetSkinInt(path, 0, u"pop") != 0;
    const bool hide = GetSkinInt(path, 0, u"Hide") != 0;
    const bool shadow = GetSkinInt(path, 0, u"Shadow") != 0;
    const bool center = GetSkinInt(path, 0, u"Center") != 0;
    const bool sysmenu = GetSkinInt(path, 0, u"sysmenu") != 0;
    const bool disabled = GetSkinInt(path, 0, u"Disabled") != 0;
    const int borderw = GetSkinInt(path, 0, u"borderw");
    const int borderh = GetSkinInt(path, 0, u"borderh");
    std::u16string title;
    GetSkinString(path, 0, u"Title", title, 256);
    // A negative left or top from the caller takes both coordinates from the layout, so (-1, 50)
    // discards the 50 as well. Likewise, a width or height below 1 takes both sizes.
    if (left < 0 || top < 0) {
        left = GetSkinInt(path, 0, u"left");
        top = GetSkinInt(path, 0, u"top");
    }
    if (width < 1 || height < 1) {
        width = GetSkinInt(path, 0, u"Width");
        height = GetSkinInt(path, 0, u"Height");
    }
    const int id = GetSkinInt(path, 0, u"ID");

    // The frame is built before the window so its rectangle and child origin are ready. The
    // unique_ptr frees it on any early return.
    auto frame = std::make_unique<SkinFrame>(
        ControlSpec{id, 0, kControlFrame, disabled ? 0u : kStyleEnabled, 0,
                    Rect{left, top, left + width, top + height}, nullptr});
    // Shadow turns on per-pixel alpha: the window becomes layered, and ShowAnimated uses buffer
    // animations for it.
    frame->SetPerPixelAlpha(shadow);
    frame->SetChildOrigin(borderw, borderh);
    std::uint32_t exStyle = 0;
    if (pop)
        exStyle = platform::WS_EX_TOOLWINDOW | (owner ? 0u : platform::WS_EX_TOPMOST);
    // Without a procedure no window is made, and the unique_ptr frees the frame.
    if (!proc)
        return 0;

    RegisterFrameClass();
    platform::WindowOptions options;
    options.className = std::string(kFrameWindowClass);
    options.title = title;
    options.classStyle = platform::CS_HREDRAW | platform::CS_VREDRAW;
    options.style = platform::WS_POPUP | platform::WS_CLIPSIBLINGS | platform::WS_CLIPCHILDREN;
    options.exStyle = exStyle | (shadow ? platform::WS_EX_LAYERED : 0u);
    options.x = left;
    options.y = top;
    options.width = width;
    options.height = height;
    options.owner = owner;
    options.proc = &SkinFrame::WindowProc;
    const HWND window = platform::CreateWindow(options);
    if (!window)
        return 0;
    frame->SetExtendedStyle(options.exStyle);
    frame->window_ = window;
    frame->proc_ = std::make_shared<const FrameProc>(std::move(proc));
    // From here the window owns the frame through its user-data slot; DestroyFrame frees it.
    SkinFrame* raw = frame.release();
    // DestroyFrame clears this slot before freeing the frame.
    platform::SetWindowLongPtr(window, platform::GWLP_USERDATA, reinterpret_cast<intptr_t>(raw));
    raw->SizeChanged();
    if (sysmenu) {
        const intptr_t style = platform::GetWindowLongPtr(window, platform::GWL_STYLE);
        platform::SetWindowLongPtr(window, platform::GWL_STYLE,
                                   style | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX);
        raw->SetKeepBackground(false);
    }
    // The result is not checked: a layout without a frame image still yields a window.
    SetFrameBackground(raw, path, borderw, borderh);
    if (init) {
        // Drawing stays off while init fills the frame, so child updates draw nothing. Turning it
        // back on asks every visible child to update once.
        raw->SetDrawingEnabled(false);
        init(raw);
        // The procedure may have destroyed the frame (a failing init closes its window).
        if (FrameOf(window) != raw)
            return platform::IsWindow(window) ? window : 0;
        raw->SetDrawingEnabled(true);
    }
    if (!hide) {
        platform::ShowWindow(window, platform::SW_SHOW);
        // After showing, the whole frame is recomposed with no child given and presented.
        raw->SetVisibleFlag(true);
        raw->RedrawChild(nullptr, nullptr);
    }
    if (center)
        CenterOnScreen(window);
    return window;
}

void SkinFrame::DestroyContents() {
    // Walks a copy because DetachChild edits the live list. Each child is detached before deletion
    // so the frame's destructor does not delete it again.
    for (SkinControl* child : std::vector<SkinControl*>(children())) {
        DetachChild(child);
        delete child;
    }
    // Cleared because the controls they may point to have just been deleted.
    hover_ = nullptr;
    focused_ = nullptr;
    mutableBackground() = Image{};
    if (window_) {
        platform::KillTimer(window_, kBufferAnimationTimer);
        platform::KillTimer(window_, kRegionAnimationTimer);
        for (const auto& [id, target] : timers_)
            platform::KillTimer(window_, id);
    }
    timers_.clear();
    backgroundObject_.reset();
    context_.reset();
}

void DestroyFrame(HWND window) {
    SkinFrame* frame = FrameOf(window);
    if (!frame)
        return;
    // The slot is cleared before DestroyWindow, so the window no longer refers to the frame while
    // it is torn down and deleted.
    platform::SetWindowLongPtr(window, platform::GWLP_USERDATA, 0);
    frame->DestroyContents();
    platform::DestroyWindow(window);
    delete frame;
}

namespace {

bool IsMouseMessage(std::uint32_t message) {
    return (message >= platform::WM_MOUSEFIRST && message <= platform::WM_MOUSELAST) ||
           (message >= platform::WM_NCMOUSEFIRST && message <= platform::WM_NCMOUSELAST);
}

// The window's owner chain.
bool IsAncestor(HWND candidate, HWND window) {
    for (HWND owner = platform::GetOwner(window); owner; owner = platform::GetOwner(owner))
        if (owner == candidate)
            return true;
    return false;
}

bool IsForeignChild(HWND target, HWND modal) {
    const auto style =
        static_cast<std::uint32_t>(platform::GetWindowLongPtr(target, platform::GWL_STYLE));
    return (style & platform::WS_CHILD) && target != modal && !IsAncestor(modal, target);
}

} // namespace

void RunModalLoop(HWND window) {
    platform::MSG msg;
    for (;;) {
        if (!platform::GetMessage(&msg)) {
            // The quit is meant for the program: the loops outside this one end as well.
            platform::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // Mouse input is dropped when it targets an owner of the modal window, or a child window
        // not owned through the modal window. Keys and other messages still pass.
        if (IsMouseMessage(msg.message) && msg.window &&
            (IsAncestor(msg.window, window) || IsForeignChild(msg.window, window)))
            continue;
        platform::TranslateMessage(&msg);
        platform::DispatchMessage(&msg);
        // The loop ends as soon as the modal window no longer exists, whatever destroyed it.
        if (!platform::IsWindow(window))
            return;
    }
}

void CenterOnScreen(HWND window) {
    platform::RECT r;
    if (!platform::GetWindowRect(window, &r))
        return;
    // Uses the primary screen size: a 400-wide window on a 1920-wide screen goes to x 760.
    const int x = (platform::GetSystemMetrics(platform::SM_CXSCREEN) - platform::RectWidth(r)) / 2;
    const int y = (platform::GetSystemMetrics(platform::SM_CYSCREEN) - platform::RectHeight(r)) / 2;
    platform::SetWindowPos(window, platform::HWND_TOP, x, y, 0, 0, platform::SWP_NOSIZE);
}

} // namespace ui
