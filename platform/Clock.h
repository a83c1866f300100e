#pragma once
// Local time, monotonic ticks and sleeping.
#include <cstdint>

namespace platform {

// Calendar fields of a local time: year as a full number, month 1-12, day 1-31.
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

LocalTime GetLocalTime();
// Milliseconds from an arbitrary start, never going backwards.
uint64_t GetTickCount64();
void Sleep(uint32_t milliseconds);

} // namespace platform
