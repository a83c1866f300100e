#include "sim/apple/AppleSupportSetup.h"

#include <cerrno>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Registry.h"
#include "platform/Text.h"

namespace sim {

std::string SimulatedAppleFolder() {
    return VIGIL_SIM_APPLE_DIR;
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
           platform::SetServiceStandIn(u"Apple Mobile Device", options.service,
                                       options.serviceRestricted);
}

bool InstallSimulatedAppleSupport(const std::string& folder) {
    return InstallAppleSupport({folder, folder});
}

std::string SendDeviceControl(const std::string& socketPath, const std::string& command) {
    sockaddr_un address{};
    if (socketPath.size() >= sizeof address.sun_path)
        return "error socket path too long";
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return "error no socket";
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::string reason = strerror(errno);
        close(fd);
        return "error cannot reach " + socketPath + ": " + reason;
    }
    std::string line = command + "\n";
    send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    std::string reply;
    char c;
    while (recv(fd, &c, 1, 0) == 1 && c != '\n')
        reply += c;
    close(fd);
    return reply.empty() ? "error no reply" : reply;
}

} // namespace sim
