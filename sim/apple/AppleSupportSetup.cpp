#include "sim/apple/AppleSupportSetup.h"

#include <algorithm>

#include "platform/LastError.h"
#include "platform/LocalSocket.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace sim {

namespace {

constexpr std::u16string_view kService = u"Apple Mobile Device";

// Where services are stand-ins, every state is modelled (rights included). Elsewhere the service
// is a real one of the system, running the simulated world's service program; who may start it
// is the system's business there, so a restricted service cannot be made.
bool SetDeviceService(const AppleSupportOptions& options) {
    using platform::ServiceState;
    if (platform::ServicesAreStandIns())
        return platform::SetServiceStandIn(kService, options.service, options.serviceRestricted);
    if (options.serviceRestricted) {
        platform::SetLastError(platform::ERROR_ACCESS_DENIED);
        return false;
    }
    if (options.service == ServiceState::Absent)
        return platform::RemoveService(kService) == platform::ERROR_SUCCESS;
    if (platform::RegisterServiceProgram(kService, SimulatedAppleServiceProgram()) !=
        platform::ERROR_SUCCESS)
        return false;
    if (options.service == ServiceState::Stopped)
        return platform::StopServiceByName(kService) == platform::ERROR_SUCCESS;
    uint32_t rc = platform::StartServiceByName(kService);
    return rc == platform::ERROR_SUCCESS || rc == platform::ERROR_SERVICE_ALREADY_RUNNING;
}

// A build folder in the system's own spelling (on Windows the build machine's root is drive Z:
// under Wine, and separators are '\\').
std::string SystemPath(std::string path) {
#ifdef _WIN32
    path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

} // namespace

std::string SimulatedAppleFolder() {
    return SystemPath(VIGIL_SIM_APPLE_DIR);
}

std::string SimulatedAppleServiceProgram() {
    return SystemPath(VIGIL_SIM_APPLE_SERVICE);
}

bool InstallAppleSupport(const AppleSupportOptions& options) {
    using platform::Hive;
    auto write = [](std::u16string_view key, const std::string& folder) {
        if (folder.empty()) {
            long rc = platform::RegDeleteKey(Hive::LocalMachine, key);
            return rc == platform::ERROR_SUCCESS || rc == platform::ERROR_FILE_NOT_FOUND;
        }
        return platform::RegWriteString(Hive::LocalMachine, key, u"InstallDir",
                                        platform::Utf8ToUtf16(folder));
    };
    return write(u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support",
                 options.deviceSupportFolder) &&
           write(u"SOFTWARE\\Apple Inc.\\Apple Application Support",
                 options.applicationSupportFolder) &&
           SetDeviceService(options);
}

bool InstallSimulatedAppleSupport(const std::string& folder) {
    return InstallAppleSupport({folder, folder});
}

std::string SendDeviceControl(const std::string& socketPath, const std::string& command) {
    platform::SocketHandle socket = platform::kNoSocket;
    std::string reason;
    if (!platform::ConnectLocalEndpoint(socketPath, &socket, &reason).ok())
        return "error cannot reach " + socketPath + ": " + reason;
    platform::SendAll(socket, command + "\n");
    std::string reply;
    char c;
    // The library answers at once; the bound only keeps a wedged peer from holding us forever.
    while (platform::ReceiveSome(socket, &c, 1, 10000).ok() && c != '\n')
        reply += c;
    platform::CloseSocket(socket);
    return reply.empty() ? "error no reply" : reply;
}

} // namespace sim
