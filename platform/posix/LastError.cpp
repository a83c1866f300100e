#include "platform/LastError.h"

#include <cerrno>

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

uint32_t ErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EFBIG:
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        // Unknown errno values travel unchanged above the Windows range so they stay readable.
        return 0x20000000u | static_cast<uint32_t>(err);
    }
}

} // namespace platform
