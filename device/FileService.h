#pragma once
// A read-only layer over the device's file service: open a connection on a secure service
// connection, stat one path, open, read and close one file. Nothing is ever written.
// Failures set the last error to 60800 + n for a file-service error n >= 0, or pass a negative
// one on unchanged.
#include <cstdint>

#include "device/contract/AppleContract.h"

namespace device {

struct MdFileInfo {
    int32_t kind = 0; // 0 unknown, 1 regular file, 2 directory, 3 symbolic link
    int32_t size = 0; // bytes; a size beyond 2^31 - 1 reads as 2^31 - 1
    int32_t reserved0 = 0;
    int32_t modified = 0; // seconds since 1970
    int32_t created = 0;  // seconds since 1970
    int32_t linkCount = 0;
    int32_t reserved1[2] = {};
};
static_assert(sizeof(MdFileInfo) == 32);

// The file service's handle of an open file. Kept whole: a reference cut to 32 bits could name
// another open file.
using MdFileRef = uint64_t;
constexpr uint64_t kMdReadMode = 1;

AFCConnectionRef MdAfcOpen(AMDServiceConnectionRef service);
int MdAfcClose(AFCConnectionRef connection);
// 0 (the record cleared, then filled from what the device reports) or -1.
int MdAfcGetFileInfo(AFCConnectionRef connection, const char* path, MdFileInfo* info);
// The reference, or 0.
MdFileRef MdAfcOpenFile(AFCConnectionRef connection, const char* path, uint64_t mode);
// Bytes read (0 at the end of the file) or -1.
int MdAfcReadFile(AFCConnectionRef connection, MdFileRef file, void* buffer, int length);
int MdAfcCloseFile(AFCConnectionRef connection, MdFileRef file);

} // namespace device
