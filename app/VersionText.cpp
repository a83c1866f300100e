#include "app/VersionText.h"

#include <cstdint>
#include <limits>

namespace app {

namespace {

// The number at the start of `field`, saturating instead of wrapping.
uint64_t FieldNumber(std::string_view field) {
    uint64_t value = 0;
    const uint64_t limit = std::numeric_limits<uint64_t>::max();
    for (char c : field) {
        if (c < '0' || c > '9')
            break;
        unsigned digit = static_cast<unsigned>(c - '0');
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return value;
}

// Takes the next dot-separated field off the front of `text`.
std::string_view NextField(std::string_view& text) {
    size_t dot = text.find('.');
    std::string_view field = text.substr(0, dot);
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    return field;
}

} // namespace

int CompareVersionText(std::string_view a, std::string_view b) {
    while (!a.empty() || !b.empty()) {
        uint64_t x = FieldNumber(NextField(a));
        uint64_t y = FieldNumber(NextField(b));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool IsVersionAtLeast(std::string_view version, std::string_view minimum) {
    if (version.empty() || version[0] < '0' || version[0] > '9')
        return false;
    return CompareVersionText(version, minimum) >= 0;
}

} // namespace app
