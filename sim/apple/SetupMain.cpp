// vigil-sim-apple-setup: installs the simulated Apple support into the registry stand-in
// (VIGIL_REGISTRY), or steers a running device library.
//   vigil-sim-apple-setup [--dir FOLDER] [--service running|stopped|absent] [--restricted]
//   vigil-sim-apple-setup --control SOCKET COMMAND...     e.g. --control /tmp/s.json.ctl unplug
//   iphone
#include <cstdio>
#include <cstring>
#include <string>

#include "sim/apple/AppleSupportSetup.h"

int main(int argc, char** argv) {
    sim::AppleSupportOptions options;
    std::string folder = sim::SimulatedAppleFolder();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--control" && i + 2 < argc) {
            std::string command;
            for (int k = i + 2; k < argc; ++k)
                command += (k > i + 2 ? " " : "") + std::string(argv[k]);
            std::string reply = sim::SendDeviceControl(argv[i + 1], command);
            printf("%s\n", reply.c_str());
            return reply == "ok" ? 0 : 1;
        }
        if (arg == "--dir" && i + 1 < argc) {
            folder = argv[++i];
        } else if (arg == "--service" && i + 1 < argc) {
            std::string state = argv[++i];
            options.service = state == "stopped"  ? platform::ServiceState::Stopped
                              : state == "absent" ? platform::ServiceState::Absent
                                                  : platform::ServiceState::Running;
        } else if (arg == "--restricted") {
            options.serviceRestricted = true;
        } else {
            fprintf(stderr,
                    "usage: %s [--dir FOLDER] [--service running|stopped|absent] [--restricted]\n"
                    "       %s --control SOCKET COMMAND...\n",
                    argv[0], argv[0]);
            return 2;
        }
    }
    options.deviceSupportFolder = folder;
    options.applicationSupportFolder = folder;
    if (!sim::InstallAppleSupport(options)) {
        fprintf(stderr, "cannot write the registry stand-in\n");
        return 1;
    }
    printf("Apple support installed from %s\n", folder.c_str());
    return 0;
}
