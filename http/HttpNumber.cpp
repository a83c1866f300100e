/*
 * Reads a leading signed decimal, skipping spaces and the tab-to-carriage-return blanks first.
 */
#include "http/HttpNumber.h"

namespace http {

std::optional<int64_t> ReadHttpDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Clamping after each digit keeps the uint64 from wrapping; a minus sign then gives
        // -INT64_MAX, not INT64_MIN.
        if (value > static_cast<uint64_t>(INT64_MAX))
            value = static_cast<uint64_t>(INT64_MAX);
    }
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

} // namespace http
