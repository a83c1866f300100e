#pragma once
// What the HTTP tests share: a temporary folder, the diagnostic log read back as lines, and
// deterministic file contents.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/Log.h"

namespace http_test {

// The system's error code for a connection that nobody accepts (ECONNREFUSED, or Winsock's).
#ifdef _WIN32
constexpr int kConnectionRefused = 10061;
#else
constexpr int kConnectionRefused = 111;
#endif

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// Points logging::Log at a logger of its own temporary folder while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // The texts of the lines written so far, without their time stamps.
    std::vector<std::string> Lines() const;
    bool Has(std::string_view line) const;
    // Whether the log's text holds `text` anywhere (for lines that carry "\r\n" inside).
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view line) const;

private:
    TempFolder folder_;
    std::unique_ptr<logging::Logger> logger_;
};

// `size` bytes that differ from one position to the next (not a short repeating pattern).
std::string Pattern(size_t size, uint32_t seed = 1);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

} // namespace http_test
