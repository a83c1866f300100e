#include "platform/LastError.h"

#include "platform/win32/Windows.h"

namespace platform {

// The system keeps the value per thread, so the failing system call's own number reaches the
// caller unchanged.
uint32_t GetLastError() {
    return ::GetLastError();
}

void SetLastError(uint32_t code) {
    ::SetLastError(code);
}

} // namespace platform
