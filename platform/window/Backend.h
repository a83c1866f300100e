#pragma once
// What a display backend does for the shared window layer (Window.cpp). The shared layer keeps
// every window's state (WindowRecord) and sends the messages; a backend only mirrors that state
// on its display and feeds input to InputRouter. Internal to the platform layer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Automation.h"
#include "platform/Display.h"
#include "platform/Geometry.h"
#include "platform/Messages.h"
#include "platform/Tray.h"
#include "platform/Window.h"

namespace platform::window {

// One top-level window. The rectangle is in screen coordinates as the program set it (a parked
// window keeps its far-away position here).
struct WindowRecord {
    HWND handle = 0;
    std::string className;
    std::u16string title;
    uint32_t classStyle = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    RECT rect;
    HWND owner = 0;
    intptr_t userData = 0;
    bool visible = false;
    bool iconic = false;
    std::optional<std::vector<RECT>> region; // window coordinates; nothing: whole window
    RECT invalid;                            // client coordinates; empty: nothing to paint
    bool eraseWanted = false;
    // The last presented image, top-down, client size, straight alpha.
    std::vector<uint32_t> image;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    bool destroying = false;
    // Wholly outside the screen (a window manager would clamp it): not shown.
    bool parked = false;
    // Iconified because it was parked while it owns a tray icon and no tray exists.
    bool parkIconified = false;

    int32_t Width() const { return RectWidth(rect); }
    int32_t Height() const { return RectHeight(rect); }
    bool Layered() const { return (exStyle & WS_EX_LAYERED) != 0; }
    bool Topmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual DisplayKind Kind() const = 0;

    // Displays whose system windows other programs address (Windows) name the window: the
    // record reaches CreateNative with handle 0 and leaves with the system window's handle,
    // so the handle a program hands to another (a command line, a message) is the system's.
    virtual bool NamesHandles() const { return false; }
    virtual bool CreateNative(WindowRecord& w) = 0;
    virtual void DestroyNative(WindowRecord& w) = 0;
    // The rectangle, visibility or iconic flag changed (parking is the backend's business).
    virtual void SyncGeometry(WindowRecord& w) = 0;
    virtual void SyncVisibility(WindowRecord& w) = 0;
    // The stacking order of this process's windows, top first, after a change.
    virtual void SyncStacking(const std::vector<WindowRecord*>& topFirst) = 0;
    virtual void SyncStyle(WindowRecord& w) = 0;
    virtual void SyncTitle(WindowRecord& w) = 0;
    virtual void SyncRegion(WindowRecord& w) = 0;
    // w.image holds the new pixels; `area` (client coordinates, clipped) changed.
    virtual void Present(WindowRecord& w, const RECT& area) = 0;
    virtual void Focus(WindowRecord* w) = 0;
    // Starts a pointer move of the window, pressed at `screen`. False: the shared layer moves
    // the window itself as the pointer moves.
    virtual bool BeginSystemMove(WindowRecord& w, POINT screen) = 0;

    virtual RECT ScreenRect() = 0;
    virtual RECT WorkArea() = 0;
    virtual bool IsCompositing() = 0;
    // The pointer and the button bits (MK_LBUTTON, MK_RBUTTON, MK_MBUTTON) when the display can
    // tell them better than the input seen so far.
    virtual bool QueryPointer(POINT* point, uint32_t* buttons) = 0;
    virtual void SetIcon(const std::vector<uint32_t>& argb, int32_t width, int32_t height) = 0;
    virtual void SetCursor(Cursor cursor) = 0;

    // Tray: the icon's state changed (removed = true when deleted); a balloon shows or hides.
    virtual void TrayIconChanged(const TrayIconState& icon, bool removed) = 0;
    virtual bool TrayAvailable() = 0;
    virtual void ShowBalloon(const TrayIconState& icon, uint32_t timeout) = 0;
    virtual void HideBalloon(const TrayIconState& icon) = 0;

    // Automation.
    virtual bool InjectPointerMove(POINT screen) = 0;
    virtual bool InjectButton(MouseButton button, bool down) = 0;
    virtual bool InjectWheel(int notches) = 0;
    virtual bool InjectKey(int virtualKey, bool down) = 0;
    virtual bool Sync() = 0;
};

std::unique_ptr<Backend> MakeHeadlessBackend(const DisplayOptions& options);
// Null when the display does not open.
std::unique_ptr<Backend> MakeX11Backend(const DisplayOptions& options);
// The system's windows on Windows (platform/win32/window/).
std::unique_ptr<Backend> MakeWin32Backend(const DisplayOptions& options);

} // namespace platform::window
