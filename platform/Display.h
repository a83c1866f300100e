#pragma once
// Choosing the display backend. x11 shows real windows on an X server; headless keeps windows as
// in-memory back buffers and takes injected input (Automation.h). The first CreateWindow opens
// the default display when the program has not opened one.
#include <cstdint>
#include <string>

#include "platform/Geometry.h"

namespace platform {

enum class DisplayKind { NoDisplay, Headless, X11, Win32 };

struct DisplayOptions {
    // Headless even when a display is set (the setting VIGIL_DISPLAY=headless does the same).
    bool forceHeadless = false;
    // The X display to open; empty: the DISPLAY variable.
    std::string displayName;
    // Headless screen and work area (a 40-pixel panel along the bottom by default).
    int32_t screenWidth = 1920;
    int32_t screenHeight = 1080;
    RECT workArea{0, 0, 1920, 1040};
    // Whether the headless screen has a tray to dock icons into.
    bool headlessTray = true;
    // x11: present through shared memory when the server offers it (VIGIL_X11_SHM=0 turns it
    // off as well); otherwise the pixels travel over the connection.
    bool useShm = true;
};

// x11 when a display name is set and opens (and headless is not forced), headless otherwise. On
// Windows always the system's own windows (Win32).
// Opening again closes the display in use first (and every window with it). Returns NoDisplay only
// when an X display was asked for explicitly and did not open.
DisplayKind OpenDisplay(const DisplayOptions& options = {});
// Destroys every window and closes the connection. A test that resets the message queue
// (ResetMessageQueue drops the display's event sources and windows with it) closes the display
// first and opens it after.
void CloseDisplay();
// Safe on any thread.
DisplayKind CurrentDisplay();
// Whether a compositing manager blends translucent windows (headless: always).
bool IsCompositing();

} // namespace platform
