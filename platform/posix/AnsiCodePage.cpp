#include "platform/Text.h"

namespace platform {

// The local code page of this platform is UTF-8.
uint32_t GetAnsiCodePage() {
    return 65001;
}

std::u16string AnsiToUtf16(std::string_view text) {
    return Utf8ToUtf16(text);
}

std::string Utf16ToAnsi(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

} // namespace platform
