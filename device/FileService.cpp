#include "device/FileService.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "device/EntryTable.h"
#include "device/Errors.h"
#include "platform/LastError.h"

namespace device {

namespace {

void SetFileServiceError(int error) {
    platform::SetLastError(error >= 0 ? kMdErrorFileServiceBase + static_cast<uint32_t>(error)
                                      : static_cast<uint32_t>(error));
}

int32_t KindOf(const char* text) {
    if (strcmp(text, "S_IFREG") == 0)
        return 1;
    if (strcmp(text, "S_IFDIR") == 0)
        return 2;
    if (strcmp(text, "S_IFLNK") == 0)
        return 3;
    return 0;
}

// A decimal that must fit a signed 32-bit field. Larger sizes are held at the largest value:
// wrapped, a 3 GiB file would read as negative and look absent to callers testing size > 0.
int32_t Saturated32(const char* text) {
    long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t SecondsOf(const char* nanoseconds) {
    return static_cast<int32_t>(strtoll(nanoseconds, nullptr, 10) / 1000000000LL);
}

} // namespace

AFCConnectionRef MdAfcOpen(AMDServiceConnectionRef service) {
    MdEntryTable& apple = MdEntries();
    MdSocket socket = apple.AMDServiceConnectionGetSocket(service);
    void* context = apple.AMDServiceConnectionGetSecureIOContext(service);
    AFCConnectionRef connection = nullptr;
    if (int rc = apple.AFCConnectionOpen(socket, 0, &connection); rc != 0) {
        SetFileServiceError(rc);
        return nullptr;
    }
    apple.AFCConnectionSetSecureContext(connection, context);
    return connection;
}

int MdAfcClose(AFCConnectionRef connection) {
    if (int rc = MdEntries().AFCConnectionClose(connection); rc != 0) {
        SetFileServiceError(rc);
        return -1;
    }
    return 0;
}

int MdAfcGetFileInfo(AFCConnectionRef connection, const char* path, MdFileInfo* info) {
    MdEntryTable& apple = MdEntries();
    AFCKeyValueRef pairs = nullptr;
    if (int rc = apple.AFCFileInfoOpen(connection, path, &pairs); rc != 0) {
        SetFileServiceError(rc);
        return -1;
    }
    *info = MdFileInfo{};
    const char* key = nullptr;
    const char* value = nullptr;
    while (apple.AFCKeyValueRead(pairs, &key, &value) == 0 && key) {
        if (!value)
            continue;
        if (strcmp(key, "st_ifmt") == 0)
            info->kind = KindOf(value);
        else if (strcmp(key, "st_size") == 0)
            info->size = Saturated32(value);
        else if (strcmp(key, "st_mtime") == 0)
            info->modified = SecondsOf(value);
        else if (strcmp(key, "st_birthtime") == 0)
            info->created = SecondsOf(value);
        else if (strcmp(key, "st_nlink") == 0)
            info->linkCount = Saturated32(value);
    }
    apple.AFCKeyValueClose(pairs); // the stat result is ours to release
    return 0;
}

MdFileRef MdAfcOpenFile(AFCConnectionRef connection, const char* path, uint64_t mode) {
    MdFileRef file = 0;
    if (int rc = MdEntries().AFCFileRefOpen(connection, path, mode, &file); rc != 0) {
        SetFileServiceError(rc);
        return 0;
    }
    return file;
}

int MdAfcReadFile(AFCConnectionRef connection, MdFileRef file, void* buffer, int length) {
    uint64_t count = length > 0 ? static_cast<uint64_t>(length) : 0;
    if (int rc = MdEntries().AFCFileRefRead(connection, file, buffer, &count); rc != 0) {
        SetFileServiceError(rc);
        return -1;
    }
    return static_cast<int>(count);
}

int MdAfcCloseFile(AFCConnectionRef connection, MdFileRef file) {
    if (int rc = MdEntries().AFCFileRefClose(connection, file); rc != 0) {
        SetFileServiceError(rc);
        return -1;
    }
    return 0;
}

} // namespace device
