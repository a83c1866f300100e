/*
 * Drives the display as a test or script would: it injects pointer, button, wheel and key input
 * through the installed backend, posts tray callbacks, runs the message loop until it is empty,
 * and writes a window's or the whole screen's pixels to PNG files. Input injection and screenshots
 * go through TheBackend, which opens a display when none is open, while SyncDisplay uses only one
 * already open. Screenshots are built from each window's last presented image, clipped by its
 * region and composited bottom to top.
 */
#include "platform/Automation.h"

#include <algorithm>
#include <vector>

#include "platform/window/QueueLinks.h"
#include "platform/window/WindowSystem.h"

namespace platform {

using namespace window;

bool InjectPointerMove(POINT screen) {
    Backend* b = TheBackend();
    return b && b->InjectPointerMove(screen);
}

bool InjectButton(MouseButton button, bool down) {
    Backend* b = TheBackend();
    return b && b->InjectButton(button, down);
}

// A click is a move, then a press, then a release; the && chain stops at the first step that
// fails, so a failed move sends no button events.
bool InjectClick(POINT screen, MouseButton button) {
    return InjectPointerMove(screen) && InjectButton(button, true) && InjectButton(button, false);
}

bool InjectWheel(int notches) {
    Backend* b = TheBackend();
    return b && b->InjectWheel(notches);
}

bool InjectKey(int virtualKey, bool down) {
    Backend* b = TheBackend();
    return b && b->InjectKey(virtualKey, down);
}

bool InjectTrayClick(HWND window, uint32_t id, uint32_t mouseMessage) {
    const TrayIconState* icon = nullptr;
    for (const auto& i : GetTrayState().icons)
        if (i.window == window && i.id == id)
            icon = FindTrayIcon(window);
    if (!icon || !icon->callbackMessage)
        return false;
    // As a tray would report it, wParam carries the icon id and lParam the mouse message; the call
    // is false when the lookup yields no icon or the icon has no callback message.
    return PostMessage(window, icon->callbackMessage, id, mouseMessage);
}

bool SyncDisplay() {
    // OpenBackend, not TheBackend: syncing never opens a display, and with none open it returns
    // false.
    Backend* b = OpenBackend();
    return b && b->Sync();
}

// Pumps until nothing is left and returns how many messages were dispatched; WM_QUIT is not
// counted.
int DispatchPending() {
    int count = 0;
    for (;;) {
        MSG msg;
        if (!PeekMessage(&msg)) {
            // An event that made no message still leaves the next one to take.
            if (AnySourcePending())
                continue;
            break;
        }
        if (msg.message == WM_QUIT) {
            // The quit is posted again and the loop stops, so the caller's own message loop still
            // sees it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}

namespace {

// The window's image as shown: pixels outside its region transparent, every pixel of a window
// that is not layered opaque.
std::vector<uint32_t> VisibleImage(const WindowRecord& w) {
    std::vector<uint32_t> out = w.image;
    for (int32_t y = 0; y < w.imageHeight; ++y) {
        for (int32_t x = 0; x < w.imageWidth; ++x) {
            uint32_t& p = out[static_cast<size_t>(y) * w.imageWidth + x];
            if (!RegionContains(w, POINT{x, y}))
                p = 0;
            else if (!w.Layered())
                p |= 0xFF000000u;
        }
    }
    return out;
}

// Composites one straight-alpha pixel over an opaque one and returns an opaque pixel; with `alpha`
// false the source counts as fully opaque. Each channel is (s*a + d*(255-a)) / 255: a = 128, s =
// 255, d = 0 gives 32640 / 255 = 128.
uint32_t Over(uint32_t dst, uint32_t src, bool alpha) {
    uint32_t a = alpha ? src >> 24 : 255;
    if (a == 255)
        return src | 0xFF000000u;
    if (a == 0)
        return dst;
    auto ch = [&](int shift) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return ((s * a + d * (255 - a)) / 255) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

} // namespace

bool SaveWindowPng(HWND window, const std::string& path) {
    WindowRecord* w = FindRecord(window);
    if (!w || w->imageWidth <= 0 || w->imageHeight <= 0)
        return false;
    std::vector<uint32_t> image = VisibleImage(*w);
    return WritePng(path, image.data(), w->imageWidth, w->imageHeight);
}

bool SaveScreenPng(const std::string& path) {
    Backend* b = TheBackend();
    if (!b)
        return false;
    RECT screen = b->ScreenRect();
    int32_t sw = RectWidth(screen), sh = RectHeight(screen);
    if (sw <= 0 || sh <= 0)
        return false;
    std::vector<uint32_t> canvas(static_cast<size_t>(sw) * sh, 0xFF3A4A5Au); // a plain desktop
    auto order = Stacking();
    std::reverse(order.begin(), order.end()); // bottom first
    // Painting bottom first lets each window cover those below it; hidden or iconic windows,
    // pixels off the canvas and pixels outside a window's region are skipped.
    for (auto* w : order) {
        if (!w->visible || w->iconic)
            continue;
        for (int32_t y = 0; y < w->imageHeight; ++y) {
            int32_t sy = w->rect.top + y;
            if (sy < 0 || sy >= sh)
                continue;
            for (int32_t x = 0; x < w->imageWidth; ++x) {
                int32_t sx = w->rect.left + x;
                if (sx < 0 || sx >= sw || !RegionContains(*w, POINT{x, y}))
                    continue;
                uint32_t& d = canvas[static_cast<size_t>(sy) * sw + sx];
                d = Over(d, w->image[static_cast<size_t>(y) * w->imageWidth + x], w->Layered());
            }
        }
    }
    return WritePng(path, canvas.data(), sw, sh);
}

} // namespace platform
