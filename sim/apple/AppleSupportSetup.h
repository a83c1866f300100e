#pragma once
// Installs the simulated Apple support on this machine, as Apple's installers would: the two
// registry values "InstallDir" pointing at the folder that holds the four replacement libraries,
// and the "Apple Mobile Device" service: the service stand-in where the platform has one, else
// (Windows) a real service of the system's service manager that runs the simulated world's
// service program (vigil-sim-apple-service). Used by tests, the demo and the
// vigil-sim-apple-setup program.
#include <string>

#include "platform/Services.h"

namespace sim {

// The folder this build puts the four replacement libraries in (a Windows path on Windows).
std::string SimulatedAppleFolder();
// The service program the real "Apple Mobile Device" service runs.
std::string SimulatedAppleServiceProgram();

struct AppleSupportOptions {
    std::string deviceSupportFolder;      // empty: leave "Apple Mobile Device Support" unset
    std::string applicationSupportFolder; // empty: leave "Apple Application Support" unset
    platform::ServiceState service = platform::ServiceState::Running;
    bool serviceRestricted = false; // this user may not start or stop the service (stand-in only)
};

// Writes the registry values and the service state; false when the registry cannot be written or
// the service cannot be put in that state (a restricted service where services are real).
bool InstallAppleSupport(const AppleSupportOptions& options);
// The usual installation: both folders at the given one (default SimulatedAppleFolder()), the
// service running.
bool InstallSimulatedAppleSupport(const std::string& folder = SimulatedAppleFolder());

// Sends one command ("plug NAME", "unplug NAME", "lock NAME", "unlock NAME") to the control
// socket of a running device library and returns its reply line ("ok" or "error ...") or
// "error ..." when the socket cannot be reached.
std::string SendDeviceControl(const std::string& socketPath, const std::string& command);

} // namespace sim
