/*
 * Passes the portable clock calls to their Win32 counterparts, copying each local-time field into
 * LocalTime.
 */
#include "platform/Clock.h"

#include "platform/win32/Windows.h"

namespace platform {

LocalTime GetLocalTime() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    LocalTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    t.milliseconds = now.wMilliseconds;
    return t;
}

uint64_t GetTickCount64() {
    // Milliseconds since the system started; the 64-bit count does not wrap the way the 32-bit
    // tick count does.
    return ::GetTickCount64();
}

void Sleep(uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

} // namespace platform
