// The installer program. It reads no arguments; --help prints what it does and the settings it
// reads, anything else is refused before the program starts.
#include <cstdio>
#include <cstring>

#include "app/Startup.h"
#include "frames/MainFrame.h"
#include "platform/Environment.h"

namespace {

// The settings differ by platform: on Windows the registry, the data folder, the system version
// and the windows are the system's own; elsewhere stand-ins take their place.
#ifdef _WIN32
constexpr const char* kUsage =
    "usage: vigil-setup\n"
    "\n"
    "The installer: it takes no arguments. It uses the system's registry and shows its window\n"
    "on the desktop. Settings come from the environment:\n"
    "  VIGIL_APPDATA     the roaming application-data folder; the data folder is its \"Tarvo\\\"\n"
    "                    (default %APPDATA%)\n"
    "  VIGIL_OS_MAJOR    the operating-system major version (default: the system's own)\n"
    "  VIGIL_VENDOR_URL  the vendor's download service (default http://download.vendor.invalid)\n"
    "  VIGIL_AGREEMENT_URL  the agreement page the link opens (default\n"
    "                    https://download.vendor.invalid/agreement.html)\n"
    "A file \"debuglog.cfg\" beside the program switches its log on (folder \"log\" beside it).\n";
#else
// The same usage without Windows; here the registry is a file and the display may be absent.
constexpr const char* kUsage =
    "usage: vigil-setup\n"
    "\n"
    "The installer: it takes no arguments. Settings come from the environment:\n"
    "  VIGIL_REGISTRY    the registry stand-in file (default "
    "$XDG_CONFIG_HOME/vigil/registry.json,\n"
    "                    else ~/.config/vigil/registry.json)\n"
    "  VIGIL_APPDATA     the roaming application-data folder; the data folder is its \"Tarvo/\"\n"
    "                    (default $XDG_DATA_HOME, else ~/.local/share)\n"
    "  VIGIL_OS_MAJOR    the operating-system major version (default 10)\n"
    "  VIGIL_VENDOR_URL  the vendor's download service (default http://download.vendor.invalid)\n"
    "  VIGIL_AGREEMENT_URL  the agreement page the link opens (default\n"
    "                    https://download.vendor.invalid/agreement.html)\n"
    "  DISPLAY           the X display; without one (or with VIGIL_DISPLAY=headless) the window\n"
    "                    is drawn in memory only\n"
    "A file \"debuglog.cfg\" beside the program switches its log on (folder \"log\" beside it).\n";
#endif

} // namespace

int main(int argc, char** argv) {
    // Help is printed only for exactly one argument: "vigil-setup --help x" has argc 3 and is
    // refused below, naming "--help".
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(kUsage, stdout);
        return 0;
    }
    // Any other argument ends the program with exit code 2 before anything starts; only the first
    // argument is named.
    if (argc > 1) {
        fprintf(stderr,
                "vigil-setup: unknown argument %s: the installer takes no arguments\n"
                "(--help shows the usage)\n",
                argv[1]);
        return 2;
    }
    app::StartupSteps steps;
    frames::MainFrameOptions options;
    // An empty VIGIL_AGREEMENT_URL counts as unset, so the options keep their default page.
    if (auto url = platform::GetEnvironmentVariable("VIGIL_AGREEMENT_URL"); url && !url->empty())
        options.agreementUrl = *url;
    // The frame is made only when RunInstaller calls this step, with owner 0. The lambda captures
    // options by reference, which holds because options lives in main until RunInstaller returns.
    steps.createMainFrame = [&options] { return frames::CreateMainFrame(0, options); };
    // RunInstaller's result becomes the program's exit code.
    return app::RunInstaller(platform::GetModuleHandle(), steps);
}
