/*
 * Picks and installs the display backend. Any open backend is shut down first, taking every window
 * with it, and then a Win32, X11 or headless backend is installed and its kind reported.
 */
#include "platform/Display.h"

#include "platform/Environment.h"
#include "platform/window/WindowSystem.h"

namespace platform {

DisplayKind OpenDisplay(const DisplayOptions& options) {
    window::ShutdownBackend();
    auto setting = GetEnvironmentVariable("VIGIL_DISPLAY");
    bool headless = options.forceHeadless || (setting && *setting == "headless");
#ifdef _WIN32
    // The system always has its windows; the headless display is a POSIX test fixture.
    (void)headless;
    window::InstallBackend(window::MakeWin32Backend(options));
    return DisplayKind::Win32;
#else
    std::string name = options.displayName;
    if (name.empty())
        name = GetEnvironmentVariable("DISPLAY").value_or("");
    // X11 is tried when a name comes from the options or DISPLAY and neither forceHeadless nor
    // VIGIL_DISPLAY=headless asks for headless. If a name given in the options fails, NoDisplay is
    // returned with no backend installed; a failing name from DISPLAY falls back to headless.
    if (!headless && !name.empty()) {
        DisplayOptions x = options;
        x.displayName = name;
        if (auto backend = window::MakeX11Backend(x)) {
            window::InstallBackend(std::move(backend));
            return DisplayKind::X11;
        }
        if (!options.displayName.empty())
            return DisplayKind::NoDisplay;
    }
    window::InstallBackend(window::MakeHeadlessBackend(options));
    return DisplayKind::Headless;
#endif
}

void CloseDisplay() {
    window::ShutdownBackend();
}

DisplayKind CurrentDisplay() {
    return window::OpenKind();
}

bool IsCompositing() {
    auto* b = window::OpenBackend();
    return b && b->IsCompositing();
}

} // namespace platform
