#pragma once
// Reading a decimal number out of URL and header text.
#include <cstdint>
#include <optional>
#include <string_view>

namespace http {

// Reads a signed decimal the way "%d" and the 64-bit "atoi" do (leading blanks, a sign, digits,
// stopping at the first other character), saturating at the int64 range's ends. Nothing when no
// digit follows the sign.
std::optional<int64_t> ReadHttpDecimal(std::string_view text);

} // namespace http
