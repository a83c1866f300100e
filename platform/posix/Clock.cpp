/*
 * Reads local wall-clock time split into fields, reads a monotonic millisecond counter, and sleeps
 * the calling thread.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

LocalTime GetLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm fields{};
    localtime_r(&now.tv_sec, &fields);
    LocalTime t;
    // tm counts years from 1900 and months from 0, so 2 in tm_mon is month 3.
    t.year = fields.tm_year + 1900;
    t.month = fields.tm_mon + 1;
    t.day = fields.tm_mday;
    t.hour = fields.tm_hour;
    t.minute = fields.tm_min;
    t.second = fields.tm_sec;
    t.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    return t;
}

uint64_t GetTickCount64() {
    using namespace std::chrono;
    // The steady clock ignores wall-clock changes; its starting point is unspecified, so only
    // differences between readings mean anything.
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
