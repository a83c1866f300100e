/*
 * Keeps this process's tray icons and a log of every balloon request, and forwards each change to
 * the backend. ShellNotifyIcon adds, modifies and deletes icons keyed by window and id.
 * GetTrayState returns copies with the docked flag refreshed from the backend. Icons must belong
 * to an existing window, and ForgetTrayIcons clears everything when the display shuts down.
 */
#include "platform/Tray.h"

#include <algorithm>

#include "platform/LastError.h"
#include "platform/window/WindowSystem.h"

namespace platform {

namespace window {

namespace {

struct Tray {
    std::vector<TrayIconState> icons;
    std::vector<BalloonRecord> balloons;
};

Tray& T() {
    // Tray state is the user-interface thread's, like the windows it belongs to.
    static Tray tray;
    return tray;
}

TrayIconState* Find(HWND window, uint32_t id) {
    for (auto& icon : T().icons)
        if (icon.window == window && icon.id == id)
            return &icon;
    return nullptr;
}

// Truncates to `limit` UTF-16 units: tips keep 127, balloon text 255 and balloon titles 63.
std::u16string Cut(const std::u16string& text, size_t limit) {
    return text.size() > limit ? text.substr(0, limit) : text;
}

} // namespace

const TrayIconState* FindTrayIcon(HWND window) {
    for (auto& icon : T().icons)
        if (icon.window == window)
            return &icon;
    return nullptr;
}

void ForgetTrayIcons() {
    T() = Tray{};
}

} // namespace window

using namespace window;

bool ShellNotifyIcon(uint32_t command, const NOTIFYICONDATA& data) {
    Backend* b = TheBackend();
    TrayIconState* icon = window::Find(data.window, data.id);
    if (!b || !FindRecord(data.window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (command == NIM_DELETE) {
        if (!icon)
            return false;
        // The icon is copied before erasing because the backend is told about it after it leaves
        // the list; deleting an unknown icon fails without setting a last error.
        TrayIconState gone = *icon;
        if (gone.balloonShown)
            b->HideBalloon(gone);
        std::erase_if(T().icons, [&](const TrayIconState& i) {
            return i.window == data.window && i.id == data.id;
        });
        b->TrayIconChanged(gone, true);
        return true;
    }
    // Rejects NIM_ADD of an existing icon, any other command on a missing one, and commands above
    // NIM_DELETE.
    if ((command == NIM_ADD) == (icon != nullptr) || command > NIM_DELETE)
        return false;
    if (!icon) {
        TrayIconState added;
        added.window = data.window;
        added.id = data.id;
        T().icons.push_back(added);
        // This pointer into the vector stays valid until the next push_back.
        icon = &T().icons.back();
    }
    if (data.flags & NIF_MESSAGE)
        icon->callbackMessage = data.callbackMessage;
    if (data.flags & NIF_TIP)
        icon->tip = Cut(data.tip, 127);
    icon->docked = b->TrayAvailable();
    b->TrayIconChanged(*icon, false);
    if (data.flags & NIF_INFO) {
        std::u16string text = Cut(data.info, 255);
        std::u16string title = Cut(data.infoTitle, 63);
        // Every NIF_INFO request is logged, even one with empty text; empty text hides the
        // balloon.
        T().balloons.push_back(BalloonRecord{data.window, data.id, text, title, data.timeout});
        if (text.empty()) {
            if (icon->balloonShown)
                b->HideBalloon(*icon);
            icon->balloonShown = false;
            icon->balloonText.clear();
            icon->balloonTitle.clear();
        } else {
            icon->balloonShown = true;
            icon->balloonText = text;
            icon->balloonTitle = title;
            b->ShowBalloon(*icon, data.timeout);
        }
    }
    return true;
}

TrayState GetTrayState() {
    if (Backend* b = OpenBackend())
        for (auto& icon : T().icons)
            icon.docked = b->TrayAvailable();
    return TrayState{T().icons, T().balloons};
}

} // namespace platform
