// C runtime errno values mapped to Windows error numbers (the C runtime keeps errno on every
// platform, and file operations through it report that way).
#include "platform/LastError.h"

#include <cerrno>

namespace platform {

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
