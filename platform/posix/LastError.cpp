#include "platform/LastError.h"

namespace platform {

namespace {
// Each thread has its own value, as the callers expect: no lock needed.
thread_local uint32_t tLastError = 0;
} // namespace

uint32_t GetLastError() {
    return tLastError;
}
void SetLastError(uint32_t code) {
    tLastError = code;
}

} // namespace platform
