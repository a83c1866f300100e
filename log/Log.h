#pragma once
// The diagnostic log: one printf-style call, one time-stamped line per call, one file per run,
// written only when "debuglog.cfg" lies beside the executable.
#include <cstdarg>
#include <mutex>
#include <string>

namespace logging {

class Logger {
public:
    // The process-wide logger, built on first use from the executable's folder.
    static Logger& Instance();

    // A logger for the given executable folder (the singleton passes the real one; tests their
    // own).
    explicit Logger(std::string executableDir);

    // Writes one line when enabled; the calling thread's last-error value is the same afterwards.
    void Write(const char* format, va_list args);

    bool enabled() const { return enabled_; }
    const std::string& filePath() const { return filePath_; }

    // Longest line text, stamp included, before "\r\n"; longer text is cut.
    static constexpr size_t kMaxLineBytes = 1024;

private:
    void WriteLine(const char* format, va_list args);

    bool enabled_ = false;
    std::string filePath_;
    // Keeps each line whole when threads log at once; the file format is the same without it.
    std::mutex writeLock_;
};

// Sends logging::Log to another logger (tests point one at a temporary folder); nullptr goes back
// to the process-wide one. The caller keeps the logger alive until it is replaced.
void SetLogTarget(Logger* logger);

// Writes one line when logging is enabled; keeps the caller's last-error value; never fails.
#ifdef __MINGW_PRINTF_FORMAT
// mingw-w64's conforming printf (%zu and friends), not the C runtime's own, formats the lines.
void Log(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
#else
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif

} // namespace logging
