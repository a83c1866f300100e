#pragma once
// The registry, as the program's Windows callers use it: hives, key paths with backslashes
// (matched without regard to case), typed values, UTF-16 strings.
//
// Stand-in: one JSON file named by VIGIL_REGISTRY (default $XDG_CONFIG_HOME/vigil/registry.json).
// The top-level object has one member per hive, "HKEY_LOCAL_MACHINE" and "HKEY_CURRENT_USER";
// each maps a key path to an object of values. A REG_SZ value is a plain JSON string; any other
// type is {"type": N, "data": ...} (a number for REG_DWORD/REG_QWORD, a string for REG_EXPAND_SZ,
// an array of strings for REG_MULTI_SZ, a lower-case hex string for everything else).
// Writes replace the file atomically under an advisory lock; a file reached through a symbolic
// link is written at the link's target, and the link stays. A file that does not parse reads as
// empty; one whose hives or keys are not JSON objects reads as far as it is sound. Neither is ever
// overwritten: writes to it fail and the damaged file stays for inspection. A value of another
// type than its "type" says reads as absent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/LastError.h"

namespace platform {

enum class Hive { LocalMachine, CurrentUser };

struct RegistryKey;
using HKEY = RegistryKey*;

constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_QWORD = 11;

constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr uint32_t KEY_SET_VALUE = 0x0002;
constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

// Each returns a Windows error number: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a missing key or
// value, ERROR_MORE_DATA when the buffer is too small (size then holds the size needed),
// ERROR_ACCESS_DENIED for a write through a read-only key, ERROR_WRITE_FAULT when the file cannot
// be written.
long RegOpenKeyEx(Hive hive, std::u16string_view path, uint32_t access, HKEY* key);
long RegCreateKeyEx(Hive hive, std::u16string_view path, uint32_t access, HKEY* key);
// REG_SZ data comes back as UTF-16 with its terminating zero; data may be null to ask the size.
long RegQueryValueEx(HKEY key, std::u16string_view name, uint32_t* type, void* data,
                     uint32_t* size);
// REG_SZ data is UTF-16; the stored text ends at its first zero character.
long RegSetValueEx(HKEY key, std::u16string_view name, uint32_t type, const void* data,
                   uint32_t size);
long RegDeleteValue(HKEY key, std::u16string_view name);
long RegCloseKey(HKEY key);
// Deletes a key and its values (the stand-in keeps no sub-key tree: other paths are untouched).
long RegDeleteKey(Hive hive, std::u16string_view path);

// Conveniences for tests, the simulated world and setup helpers.
std::optional<std::u16string> RegReadString(Hive hive, std::u16string_view path,
                                            std::u16string_view name);
bool RegWriteString(Hive hive, std::u16string_view path, std::u16string_view name,
                    std::u16string_view value);
std::optional<uint32_t> RegReadDword(Hive hive, std::u16string_view path, std::u16string_view name);
bool RegWriteDword(Hive hive, std::u16string_view path, std::u16string_view name, uint32_t value);
// The file the stand-in uses now.
std::string RegistryFilePath();
// Why the last failed write of the calling thread failed: the file and the reason ("...: not
// valid JSON, left as it is: ...", "...: Permission denied").
std::string RegistryLastFailure();

} // namespace platform
