#pragma once
// The x11 display backend: top-level windows on an X server through Xlib. Internal to the
// platform layer; everything runs on the user-interface thread.
//
// Layered windows use a 32-bit ARGB visual (pixels premultiplied for the server); the window
// region is set with XShape, and while no compositing manager runs, the pixels of alpha 0 of a
// layered window are shaped out too. Images go through XShm where the server offers it. A window
// that is parked off screen or has no size is unmapped.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <map>
#include <memory>
#include <vector>

#include "platform/MessageQueue.h"
#include "platform/window/Backend.h"
#include "platform/x11/DesktopNotifier.h"

namespace platform::x11 {

using window::WindowRecord;

struct NativeWindow {
    Window xid = 0;
    HWND handle = 0;
    GC gc = nullptr;
    int depth = 24;
    Visual* visual = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool usesShm = false;
    bool shmBusy = false; // a put from the segment is not finished yet
    bool mapped = false;
    bool focusOnMap = false;
    bool iconified = false; // iconified by us through the window manager
    int32_t width = 0;      // the X window's size (at least 1 × 1)
    int32_t height = 0;
    RECT requested;              // the last position and size asked of the server
    std::vector<uint8_t> opaque; // per pixel: alpha > 0 (the shape of a layered window)
};

struct TrayIcon {
    HWND window = 0;
    uint32_t id = 0;
    Window xid = 0; // the docked icon window, 0 when not docked
    int32_t size = 0;
};

class X11Backend : public window::Backend, public EventSource {
public:
    static std::unique_ptr<X11Backend> Open(const DisplayOptions& options);
    ~X11Backend() override;

    DisplayKind Kind() const override { return DisplayKind::X11; }
    bool CreateNative(WindowRecord& w) override;
    void DestroyNative(WindowRecord& w) override;
    void SyncGeometry(WindowRecord& w) override;
    void SyncVisibility(WindowRecord& w) override;
    void SyncStacking(const std::vector<WindowRecord*>& topFirst) override;
    void SyncStyle(WindowRecord& w) override;
    void SyncTitle(WindowRecord& w) override;
    void SyncRegion(WindowRecord& w) override;
    void Present(WindowRecord& w, const RECT& area) override;
    void Focus(WindowRecord* w) override;
    bool BeginSystemMove(WindowRecord& w, POINT screen) override;
    RECT ScreenRect() override;
    RECT WorkArea() override;
    bool IsCompositing() override;
    bool QueryPointer(POINT* point, uint32_t* buttons) override;
    void SetIcon(const std::vector<uint32_t>& argb, int32_t width, int32_t height) override;
    void SetCursor(Cursor cursor) override;
    void TrayIconChanged(const TrayIconState& icon, bool removed) override;
    bool TrayAvailable() override;
    void ShowBalloon(const TrayIconState& icon, uint32_t timeout) override;
    void HideBalloon(const TrayIconState& icon) override;
    bool InjectPointerMove(POINT screen) override;
    bool InjectButton(MouseButton button, bool down) override;
    bool InjectWheel(int notches) override;
    bool InjectKey(int virtualKey, bool down) override;
    bool Sync() override;

    int Descriptor() const override { return ConnectionNumber(display_); }
    bool Pending() override;
    void Pump() override;

private:
    explicit X11Backend(Display* display, const DisplayOptions& options);
    void Handle(XEvent& e);
    NativeWindow* Native(HWND handle);
    NativeWindow* NativeOf(Window xid);
    WindowRecord* RecordOf(Window xid);
    bool HasWindowManager();
    bool WindowManagerSupports(Atom atom);
    void SendWmState(Window xid, bool add, Atom first, Atom second = 0);
    void WriteWmStateProperty(WindowRecord& w);
    void ApplyMapping(WindowRecord& w, NativeWindow& n);
    void MakeImage(NativeWindow& n);
    void FreeImage(NativeWindow& n);
    void ApplyShape(WindowRecord& w, NativeWindow& n);
    void PutArea(WindowRecord& w, NativeWindow& n, const RECT& area);
    void WaitForShm(NativeWindow& n);
    void WriteIcon(Window xid);
    // Tray (X11Tray.cpp).
    Window TrayManager();
    void DockTray(TrayIcon& icon);
    void UndockTray(TrayIcon& icon);
    void DrawTray(TrayIcon& icon);
    TrayIcon* TrayOf(Window xid);
    bool HandleTrayEvent(XEvent& e);

    Display* display_;
    int screen_;
    Window root_;
    Visual* argbVisual_ = nullptr;
    Colormap argbColormap_ = 0;
    bool shape_ = false;
    bool shm_ = false;
    bool xtest_ = false;
    int shmCompletion_ = -1;
    int fixesEvent_ = -1;      // selection-owner events, when the server has XFixes
    bool compositing_ = false; // kept up to date through them
    std::map<HWND, NativeWindow> natives_;
    std::map<Window, HWND> byXid_;
    std::vector<unsigned long> icon_; // _NET_WM_ICON contents
    std::vector<uint32_t> iconPixels_;
    int32_t iconWidth_ = 0;
    int32_t iconHeight_ = 0;
    HWND wmMoving_ = 0; // the window manager is moving this window
    std::vector<TrayIcon> tray_;
    DesktopNotifier notifier_;
    ::Cursor cursors_[3] = {0, 0, 0};

    struct Atoms {
        Atom wmProtocols, wmDeleteWindow, wmState, wmChangeState, netWmName, utf8String,
            netWmWindowType, netWmWindowTypeUtility, netWmWindowTypeNormal, netWmState,
            netWmStateAbove, netWmStateSkipTaskbar, netWmStateSkipPager, netWmMoveResize, netWmIcon,
            netWorkarea, netSupported, netSupportingWmCheck, netActiveWindow, netWmPid,
            motifWmHints, trayOpcode, traySelection, xembed, xembedInfo, manager,
            compositorSelection;
    } atoms_{};
};

} // namespace platform::x11
