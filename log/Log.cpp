#include "log/Log.h"

#include <atomic>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Module.h"

namespace logging {

Logger& Logger::Instance() {
    // Built on first use and leaked on purpose: worker threads may log while static destructors
    // run at exit. The initialisation of a function-local static is thread-safe.
    static Logger* logger = new Logger(platform::GetExecutableDir());
    return *logger;
}

Logger::Logger(std::string executableDir) {
    enabled_ = platform::PathExists(executableDir + "/debuglog.cfg");
    if (!enabled_)
        return;
    std::string folder = executableDir + "/log";
    platform::CreateDirectory(folder); // an existing folder is fine
    platform::LocalTime t = platform::GetLocalTime();
    char name[64];
    snprintf(name, sizeof name, "/%s%04d%02d%02d_%02d%02d%02d.log", "", t.year, t.month, t.day,
             t.hour, t.minute, t.second);
    filePath_ = folder + name;
}

void Logger::Write(const char* format, va_list args) {
    if (!enabled_)
        return;
    uint32_t saved = platform::GetLastError();
    WriteLine(format, args);
    platform::SetLastError(saved);
}

void Logger::WriteLine(const char* format, va_list args) {
    platform::LocalTime t = platform::GetLocalTime();
    // The stamp goes in front of the caller's format and the arguments apply to the whole, so a
    // '%' in the stamp could never matter: it holds digits only.
    char stamped[64];
    snprintf(stamped, sizeof stamped, "%04d-%02d-%02d %02d:%02d:%02d\t", t.year, t.month, t.day,
             t.hour, t.minute, t.second);
    std::string fullFormat = std::string(stamped) + format;
    char line[kMaxLineBytes + 1];
    int n = vsnprintf(line, sizeof line, fullFormat.c_str(), args);
    if (n < 0)
        return;
    size_t length = static_cast<size_t>(n) < kMaxLineBytes ? static_cast<size_t>(n) : kMaxLineBytes;
    std::lock_guard<std::mutex> guard(writeLock_);
    FILE* f = fopen(filePath_.c_str(), "ab");
    if (!f)
        return; // the line is lost silently
    fwrite(line, 1, length, f);
    fwrite("\r\n", 1, 2, f);
    fclose(f);
}

namespace {
// Atomic so a worker thread that logs while a test swaps the target reads one whole pointer.
std::atomic<Logger*> gTarget{nullptr};
} // namespace

void SetLogTarget(Logger* logger) {
    gTarget.store(logger);
}

void Log(const char* format, ...) {
    // The first call builds the logger, whose folder creation may set the last-error value:
    // keep the caller's value across all of it. Disabled: nothing is formatted.
    uint32_t saved = platform::GetLastError();
    Logger* target = gTarget.load();
    Logger& logger = target ? *target : Logger::Instance();
    if (logger.enabled()) {
        va_list args;
        va_start(args, format);
        logger.Write(format, args);
        va_end(args);
    }
    platform::SetLastError(saved);
}

} // namespace logging
