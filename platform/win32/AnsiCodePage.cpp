/*
 * Converts between UTF-16 and the process's ANSI code page with the usual two-pass Win32 pattern.
 * The first call measures the output length and the second converts into a buffer of exactly that
 * size. Empty input returns at once, and a failed measure gives an empty result rather than an
 * error.
 */
#include "platform/Text.h"

#include <algorithm>

#include "platform/win32/Windows.h"

namespace platform {

uint32_t GetAnsiCodePage() {
    return ::GetACP();
}

std::u16string AnsiToUtf16(std::string_view text) {
    if (text.empty())
        return {};
    // Here n is the number of UTF-16 units needed; 0 means the conversion failed.
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                            reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    if (text.empty())
        return {};
    // wchar_t is 16 bits on Windows, so the char16_t data can be passed as it is.
    auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    // With no default character given, characters that have no ANSI form become the system default
    // character instead of failing.
    int n = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

} // namespace platform
