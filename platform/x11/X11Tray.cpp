// The tray icon of the x11 backend: an icon window docked into the tray manager through the
// XEmbed system-tray protocol, and balloons as desktop notifications.
#include <X11/Xatom.h>
#include <algorithm>

#include "platform/Text.h"
#include "platform/window/WindowSystem.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/X11Errors.h"

namespace platform::x11 {

namespace {

constexpr long kSystemTrayRequestDock = 0;
constexpr long kXembedMapped = 1;
constexpr int kDefaultIconSize = 22;

// The window handle is shifted past the id, so each window and id pair gives a key for the
// notifier.
uint64_t BalloonKey(HWND window, uint32_t id) {
    return (static_cast<uint64_t>(window) << 16) ^ id;
}

// Mixes the channels by the alpha of `over` while keeping the alpha of `below`. For a = 128, s =
// 255 and d = 0, a channel becomes 255 * 128 / 255 = 128.
uint32_t Blend(uint32_t below, uint32_t over) {
    uint32_t a = over >> 24;
    auto ch = [&](int shift) {
        uint32_t s = (over >> shift) & 0xFF, d = (below >> shift) & 0xFF;
        return ((s * a + d * (255 - a)) / 255) << shift;
    };
    return (below & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

} // namespace

Window X11Backend::TrayManager() {
    return XGetSelectionOwner(display_, atoms_.traySelection);
}

bool X11Backend::TrayAvailable() {
    return TrayManager() != None;
}

// An undocked icon has xid 0 and is skipped, so an event whose window is 0 never matches it.
TrayIcon* X11Backend::TrayOf(Window xid) {
    for (auto& icon : tray_)
        if (icon.xid && icon.xid == xid)
            return &icon;
    return nullptr;
}

// Does nothing without a tray manager or when the icon is already docked, so calling it again is
// harmless. The icon window starts as a child of the root; the manager reparents it once it
// accepts the dock request.
void X11Backend::DockTray(TrayIcon& icon) {
    Window manager = TrayManager();
    if (!manager || icon.xid)
        return;
    XSetWindowAttributes a{};
    a.background_pixmap = ParentRelative;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   StructureNotifyMask;
    icon.size = kDefaultIconSize;
    icon.xid =
        XCreateWindow(display_, root_, 0, 0, kDefaultIconSize, kDefaultIconSize, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &a);
    // The _XEMBED_INFO property holds version 0 and the mapped flag, asking the embedder to show
    // the window.
    long info[2] = {0, kXembedMapped};
    XChangeProperty(display_, icon.xid, atoms_.xembedInfo, atoms_.xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    if (const TrayIconState* state = window::FindTrayIcon(icon.window)) {
        std::string tip = Utf16ToUtf8(state->tip);
        XStoreName(display_, icon.xid, tip.c_str());
    }
    // The dock request carries the icon window in data.l[2] and is sent to the manager window
    // itself.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = manager;
    e.xclient.message_type = atoms_.trayOpcode;
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = kSystemTrayRequestDock;
    e.xclient.data.l[2] = static_cast<long>(icon.xid);
    XSendEvent(display_, manager, False, NoEventMask, &e);
    XFlush(display_);
}

void X11Backend::UndockTray(TrayIcon& icon) {
    if (!icon.xid)
        return;
    XDestroyWindow(display_, icon.xid);
    XFlush(display_);
    icon.xid = 0;
}

// Paints the program's icon, scaled to the icon window, over what the tray shows beneath it.
void X11Backend::DrawTray(TrayIcon& icon) {
    if (!icon.xid || iconPixels_.empty())
        return;
    ErrorTrap trap(display_); // the window may not be viewable yet
    XClearWindow(display_, icon.xid);
    // The source pixel is chosen by nearest neighbour. With a 48-pixel-wide icon and size 22, x =
    // 21 reads column 21 * 48 / 22 = 45.
    int size = std::max(icon.size, 1);
    XImage* image = XGetImage(display_, icon.xid, 0, 0, static_cast<unsigned>(size),
                              static_cast<unsigned>(size), AllPlanes, ZPixmap);
    if (!image)
        return;
    // Other pixel layouts are read but left unchanged, because Blend assumes 8-bit channels at
    // shifts 16, 8 and 0.
    if (image->bits_per_pixel == 32) {
        for (int y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->data + y * image->bytes_per_line);
            int sy = y * iconHeight_ / size;
            for (int x = 0; x < size; ++x) {
                int sx = x * iconWidth_ / size;
                row[x] = Blend(row[x], iconPixels_[static_cast<size_t>(sy) * iconWidth_ + sx]);
            }
        }
        GC gc = XCreateGC(display_, icon.xid, 0, nullptr);
        XPutImage(display_, icon.xid, gc, image, 0, 0, 0, 0, static_cast<unsigned>(size),
                  static_cast<unsigned>(size));
        XFreeGC(display_, gc);
    }
    XDestroyImage(image);
}

// Returns true when the event belonged to the tray, either a manager announcement or an event on
// an icon window.
bool X11Backend::HandleTrayEvent(XEvent& e) {
    if (e.type == ClientMessage && e.xclient.window == root_ &&
        e.xclient.message_type == atoms_.manager &&
        static_cast<Atom>(e.xclient.data.l[1]) == atoms_.traySelection) {
        // A tray manager started: dock the icons that had no tray.
        for (auto& icon : tray_)
            DockTray(icon);
        return true;
    }
    TrayIcon* icon = TrayOf(e.xany.window);
    if (!icon)
        return false;
    const TrayIconState* state = nullptr;
    for (const auto& s : GetTrayState().icons)
        if (s.window == icon->window && s.id == icon->id)
            state = window::FindTrayIcon(icon->window);
    uint32_t callback = state ? state->callbackMessage : 0;
    auto post = [&](uint32_t mouse) {
        // Nothing is posted when the icon has no callback message. The id goes in wParam and the
        // mouse message in lParam.
        if (callback)
            PostMessage(icon->window, callback, icon->id, static_cast<LPARAM>(mouse));
    };
    switch (e.type) {
    case Expose:
        // Drawing waits for the last Expose of a series, so the icon is painted once.
        if (e.xexpose.count == 0)
            DrawTray(*icon);
        break;
    case ConfigureNotify:
        icon->size = std::min(e.xconfigure.width, e.xconfigure.height);
        DrawTray(*icon);
        break;
    case ReparentNotify:
        if (e.xreparent.parent == root_)
            UndockTray(*icon); // the tray manager went away
        break;
    case DestroyNotify:
        // The server already destroyed the window, so only the record is cleared.
        icon->xid = 0;
        break;
    case ButtonPress:
        // Button 3 counts as the right button; every other button counts as the left one.
        post(e.xbutton.button == 3 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
        break;
    case ButtonRelease:
        post(e.xbutton.button == 3 ? WM_RBUTTONUP : WM_LBUTTONUP);
        break;
    case MotionNotify:
        post(WM_MOUSEMOVE);
        break;
    default:
        break;
    }
    return true;
}

void X11Backend::TrayIconChanged(const TrayIconState& state, bool removed) {
    auto it = std::find_if(tray_.begin(), tray_.end(), [&](const TrayIcon& i) {
        return i.window == state.window && i.id == state.id;
    });
    // Removal finds the entry by window and id, undocks it and drops it. An unknown icon is
    // ignored.
    if (removed) {
        if (it != tray_.end()) {
            UndockTray(*it);
            tray_.erase(it);
        }
        return;
    }
    if (it == tray_.end()) {
        tray_.push_back(TrayIcon{state.window, state.id, 0, 0});
        DockTray(tray_.back());
        return;
    }
    // A docked icon only gets its name updated to the tip. An undocked one tries to dock again.
    if (it->xid) {
        std::string tip = Utf16ToUtf8(state.tip);
        XStoreName(display_, it->xid, tip.c_str());
        XFlush(display_);
    } else {
        DockTray(*it);
    }
}

void X11Backend::ShowBalloon(const TrayIconState& state, uint32_t timeout) {
    std::string app =
        Utf16ToUtf8(window::FindRecord(state.window) ? window::FindRecord(state.window)->title
                                                     : std::u16string{});
    // Falls back to a fixed program name when the window has no record or an empty title.
    if (app.empty())
        app = "vigil";
    std::string title = Utf16ToUtf8(state.balloonTitle);
    std::string text = Utf16ToUtf8(state.balloonText);
    // A notification needs a summary: the balloon's title, else the program's.
    notifier_.Show(BalloonKey(state.window, state.id), app, "dialog-information",
                   title.empty() ? app : title, text, static_cast<int32_t>(timeout));
}

void X11Backend::HideBalloon(const TrayIconState& state) {
    notifier_.Close(BalloonKey(state.window, state.id));
}

} // namespace platform::x11
