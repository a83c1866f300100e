#pragma once
// Files and folders. Paths are byte strings; both '/' and '\\' are accepted as separators where
// the callers build paths the Windows way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

// Attributes of the path, or INVALID_FILE_ATTRIBUTES (last error set) when nothing is there.
uint32_t GetFileAttributes(std::string_view path);
bool PathExists(std::string_view path);
bool IsDirectory(std::string_view path);
std::optional<uint64_t> GetFileSize(std::string_view path);

// Each returns false and sets the last error on failure.
bool CreateDirectory(std::string_view path);
bool RemoveDirectory(std::string_view path);
bool DeleteFile(std::string_view path);
bool CopyFile(std::string_view from, std::string_view to, bool failIfExists);
bool MoveFile(std::string_view from, std::string_view to);

// Lets the file be run as a program (a downloaded installer): execute permission wherever it is
// readable.
bool SetExecutable(std::string_view path);

// Makes every folder of `path` up to its last separator ('/' or '\\'); folders already there
// (or links to folders) are kept, and a path without a separator makes nothing. Never deletes or
// replaces anything: where something that is not a folder stands in the way, or a folder cannot
// be made, it stops there and returns false with the last error set; `failedAt` then names the
// prefix that stopped it and `reason` the system's text for why.
bool CreateParentFolders(std::string_view path, std::string* failedAt = nullptr,
                         std::string* reason = nullptr);

// Whole-file helpers for small files (settings, lists); false / nullopt on failure.
std::optional<std::string> ReadWholeFile(std::string_view path);
// Writes a temporary file beside the target and renames it into place, so readers never see a
// torn file. A path that is a symbolic link is written at the link's target; the link stays.
bool WriteFileAtomically(std::string_view path, std::string_view bytes);
// Appends `bytes` to the file (made when missing) in one write in append mode, so the lines of
// several programs appending one after another never mix. False with the last error set.
bool AppendToFile(std::string_view path, std::string_view bytes);

// The process's working folder (with this platform's separators); empty when it cannot be read.
std::string CurrentDirectory();

// Converts '\\' separators to this platform's '/'.
std::string NativePath(std::string_view path);

} // namespace platform
