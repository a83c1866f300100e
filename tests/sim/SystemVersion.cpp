/*
 * Reads a program's FileVersion text through the Windows version functions: size the block, fetch
 * it, query one string entry, then convert it to UTF-8, giving nullopt when any step fails.
 */
#include "tests/sim/SystemVersion.h"

#include <filesystem>
#include <vector>

#include <windows.h>

namespace testsupport {

std::optional<std::string> SystemFileVersion(const std::string& path) {
    std::wstring wide = std::filesystem::u8path(path).wstring();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> info(size);
    if (!GetFileVersionInfoW(wide.c_str(), 0, size, info.data()))
        return std::nullopt;
    wchar_t* text = nullptr;
    UINT length = 0;
    // Only the 080404b0 string table is asked; a version stored under another language or code
    // page gives nullopt.
    if (!VerQueryValueW(info.data(), L"\\StringFileInfo\\080404b0\\FileVersion",
                        reinterpret_cast<void**>(&text), &length) ||
        !text)
        return std::nullopt;
    int wideLength = static_cast<int>(wcsnlen(text, length));
    // Three bytes per UTF-16 unit covers every character, since a surrogate pair's two units
    // become four bytes.
    std::string utf8(static_cast<size_t>(wideLength) * 3, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, text, wideLength, utf8.data(),
                                static_cast<int>(utf8.size()), nullptr, nullptr);
    // A failed conversion (n is 0) yields an empty string.
    utf8.resize(static_cast<size_t>(n > 0 ? n : 0));
    return utf8;
}

} // namespace testsupport
