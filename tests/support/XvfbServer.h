#pragma once
// A private Xvfb for one test: started on a display number it picks itself (-displayfd), ended
// with the test. `available()` is false when no Xvfb binary exists (the test then skips).
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1280x800x24") {
        binary_ = Find("Xvfb");
        if (binary_.empty())
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execl(binary_.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                  "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display number once it accepts connections.
        char buffer[32] = {};
        size_t used = 0;
        while (used < sizeof buffer - 1) {
            ssize_t n = read(fds[0], buffer + used, sizeof buffer - 1 - used);
            if (n <= 0)
                break;
            used += static_cast<size_t>(n);
            if (buffer[used - 1] == '\n')
                break;
        }
        close(fds[0]);
        if (used > 0 && buffer[0] >= '0' && buffer[0] <= '9')
            display_ = ":" + std::to_string(std::atoi(buffer));
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool available() const { return !binary_.empty(); }
    // ":N", empty when the server did not start.
    const std::string& display() const { return display_; }

    static std::string Find(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
            std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return {};
    }

private:
    std::string binary_;
    std::string display_;
    pid_t pid_ = -1;
};

} // namespace testsupport
