#pragma once
// The system headers, for the win32 backend's sources only. Include it after the platform
// interface headers: the system headers define macros (CreateDirectory, RegOpenKeyEx, REG_SZ,
// ERROR_SUCCESS, ...) that would otherwise rename the interface's own functions and constants.
// The function-name macros are removed again, so the backend calls the system's wide-character
// functions by their full names (CreateDirectoryW) and defines the interface's under its names.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef DispatchMessage
#undef FindResource
#undef GetEnvironmentVariable
#undef GetFileAttributes
#undef GetMessage
#undef GetModuleHandle
#undef MoveFile
#undef PeekMessage
#undef PostMessage
#undef RegCreateKeyEx
#undef RegDeleteKey
#undef RegDeleteValue
#undef RegOpenKeyEx
#undef RegQueryValueEx
#undef RegSetValueEx
#undef RemoveDirectory
#undef SendMessage
#undef SetEnvironmentVariable
#undef TranslateMessage

#include <string>
#include <string_view>

namespace platform::win32 {

// The program's byte strings are UTF-8 on every platform; the system's wide functions take
// UTF-16. These convert between the two for the system calls.
std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
std::wstring Wide16(std::u16string_view text);
// '/' separators turned into '\\' for the system calls (both are accepted by the callers).
std::wstring WidePath(std::string_view utf8);
// The system's text for an error number, without the line break; "error N" when it has none.
std::string SystemMessage(DWORD code);

} // namespace platform::win32
