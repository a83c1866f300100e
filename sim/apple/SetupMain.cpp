// vigil-sim-apple-setup: installs the simulated Apple support into the registry (the stand-in
// VIGIL_REGISTRY names; on Windows the system's, with a real "Apple Mobile Device" service), or
// steers a running device library. Exit code 0 when done (or --help), 1 when the registry cannot
// be written, the service cannot be put in its state, or the device library refuses or cannot be
// reached, 2 for bad arguments.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/LastError.h"
#include "platform/Registry.h"
#include "sim/apple/AppleSupportSetup.h"

namespace {

// Printed to standard output only for --help or -h, with exit code 0; argument errors go through
// Usage instead, so a script can tell asking for help from misuse.
constexpr const char* kUsage =
    "usage: vigil-sim-apple-setup [--dir FOLDER] [--service running|stopped|absent] "
    "[--restricted]\n"
    "       vigil-sim-apple-setup --control SOCKET COMMAND...\n"
    "\n"
    "  --dir FOLDER      the folder registered as Apple's (default: the replacement libraries\n"
    "                    of this build); it must exist\n"
    "  --service STATE   the \"Apple Mobile Device\" service (default running)\n"
    "  --restricted      this user may not start or stop the service (not on Windows)\n"
    "  --control SOCKET COMMAND...\n"
    "                    sends COMMAND (plug NAME, unplug NAME, lock NAME, unlock NAME) to the\n"
    "                    device library listening on SOCKET (VIGIL_DEVICE_CONTROL; on Windows\n"
    "                    the file that names its port)\n"
    "  --help            this text\n"
    "\n"
    "The registry stand-in is the file VIGIL_REGISTRY names (default\n"
    "$XDG_CONFIG_HOME/vigil/registry.json, else ~/.config/vigil/registry.json). On Windows the\n"
    "system's registry is written and the service is a real one of the service manager, which\n"
    "runs vigil-sim-apple-service; it keeps running after this program ends.\n";

// Every argument error ends here, with the reason on standard error and exit code 2, which stays
// distinct from the 1 that main keeps for failures of the registry, the service or the device
// library.
int Usage(const std::string& why) {
    fprintf(stderr, "vigil-sim-apple-setup: %s\n(--help shows the usage)\n", why.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    sim::AppleSupportOptions options;
    // This is the default folder, replaced by each --dir as it is read; with several --dir options
    // each one is checked and the last one wins.
    std::string folder = sim::SimulatedAppleFolder();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        // --control ends the program at once. Options before it are still checked, but nothing is
        // installed, and every word after the socket belongs to the command rather than being
        // parsed as an option.
        if (arg == "--control") {
            // At least a socket and one command word must follow. For example, "setup --control s"
            // gives i = 1 and argc = 3, so 1 + 2 >= 3 rejects it.
            if (i + 2 >= argc)
                return Usage("--control needs a socket and a command");
            std::string command;
            // Joins the remaining words with single spaces, so "plug" and "phone1" become "plug
            // phone1", the line that World::Control splits back into a verb and a name.
            for (int k = i + 2; k < argc; ++k)
                command += (k > i + 2 ? " " : "") + std::string(argv[k]);
            std::string reply = sim::SendDeviceControl(argv[i + 1], command);
            // Only the exact reply "ok" counts as success; any other reply is printed with the
            // socket and command on standard error, and the exit code is 1.
            if (reply == "ok") {
                printf("%s\n", reply.c_str());
                return 0;
            }
            fprintf(stderr, "vigil-sim-apple-setup: --control %s %s: %s\n", argv[i + 1],
                    command.c_str(), reply.c_str());
            return 1;
        }
        // Only --dir and --service take a value. --restricted is a bare flag, and any other word,
        // including a value with no option before it, is rejected.
        bool takesValue = arg == "--dir" || arg == "--service";
        if (!takesValue && arg != "--restricted")
            return Usage("unknown argument " + arg);
        // This check comes before argv[++i] below, so the index never passes argc.
        if (takesValue && i + 1 >= argc)
            return Usage("missing value after " + arg);
        if (arg == "--dir") {
            folder = argv[++i];
            std::error_code error;
            // A missing or unreachable folder is caught by one of the two checks below, either as
            // an error or as a status that is not a directory.
            auto status = std::filesystem::status(folder, error);
            if (error)
                return Usage("--dir " + folder + ": " + error.message());
            if (!std::filesystem::is_directory(status))
                return Usage("--dir " + folder + ": not a folder");
        } else if (arg == "--service") {
            // Only the three exact lowercase words are accepted.
            std::string state = argv[++i];
            if (state == "running")
                options.service = platform::ServiceState::Running;
            else if (state == "stopped")
                options.service = platform::ServiceState::Stopped;
            else if (state == "absent")
                options.service = platform::ServiceState::Absent;
            else
                return Usage("--service " + state + ": not running, stopped or absent");
        } else {
            options.serviceRestricted = true;
        }
    }
    // The same folder is registered as both the device support folder and the application support
    // folder.
    options.deviceSupportFolder = folder;
    options.applicationSupportFolder = folder;
    // RegistryLastFailure decides which message is printed, and GetLastError is consulted only
    // when it is empty; both paths exit with 1.
    if (!sim::InstallAppleSupport(options)) {
        std::string failure = platform::RegistryLastFailure();
        if (failure.empty()) // the system's registry or service manager refused
            fprintf(stderr, "vigil-sim-apple-setup: cannot install the Apple support (error %u)\n",
                    platform::GetLastError());
        else
            fprintf(stderr, "vigil-sim-apple-setup: cannot write the registry stand-in %s\n",
                    failure.c_str());
        return 1;
    }
    // Reached only when every argument was accepted and the install succeeded.
    printf("Apple support installed from %s\n", folder.c_str());
    return 0;
}
