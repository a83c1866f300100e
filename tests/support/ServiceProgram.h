#pragma once
// A local service program started the way a user starts it: it prints the port it listens on as
// the first line of its standard output and serves until asked to end (the simulated download
// service). Stopped at the end of the test, the way a session ends it.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Process.h"

namespace testsupport {

class ServiceProgram {
public:
    // Starts the command line and waits for the port line (or the end of the program's output).
    explicit ServiceProgram(const std::string& commandLine)
        : process_(platform::StartProcessWithOutput(commandLine, &output_)) {
        if (!process_.valid())
            return;
        std::string line;
        char piece[64];
        while (line.find('\n') == std::string::npos) {
            int64_t got = platform::ReadProcessOutput(output_, piece, sizeof piece);
            if (got <= 0)
                break;
            line.append(piece, static_cast<size_t>(got));
        }
        long port = std::strtol(line.c_str(), nullptr, 10);
        if (port > 0 && port <= 65535)
            port_ = static_cast<uint16_t>(port);
    }
    ~ServiceProgram() { Stop(); }
    ServiceProgram(const ServiceProgram&) = delete;
    ServiceProgram& operator=(const ServiceProgram&) = delete;

    // 0 when the program did not start or printed no port.
    uint16_t port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Asks the program to end and waits for it: its exit code. A program that does not end
    // within `ms` is ended at once (and reports nothing).
    std::optional<int> Stop(uint32_t ms = 10000) {
        if (!process_.valid())
            return exitCode_;
        std::optional<int> code;
        if (platform::RequestProcessStop(process_))
            code = platform::WaitForProcess(process_, ms);
        if (!code) {
            platform::TerminateProcess(process_, 1);
            platform::WaitForProcess(process_);
        }
        platform::CloseProcessOutput(output_);
        process_ = {};
        exitCode_ = code;
        return code;
    }

private:
    platform::ProcessOutput output_ = platform::kNoProcessOutput;
    platform::ProcessHandle process_;
    uint16_t port_ = 0;
    std::optional<int> exitCode_;
};

} // namespace testsupport
