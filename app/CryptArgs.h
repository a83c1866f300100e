#pragma once
// The encoding of the command line handed to the vendor suite: a keyed byte stream, Base64 with
// line breaks, form-value escaping, wrapped in a /crypt switch.
#include <optional>
#include <string>
#include <string_view>

namespace app {

constexpr unsigned kCryptSeed = 0x5C3E91D7u;

// Gives `/crypt "<escaped base64 of the scrambled bytes>"`.
std::string EncodeCryptArgs(std::string_view text);
// The inverse: accepts the whole switch or the text between its quotes; nullopt when the text is
// not a valid encoding.
std::optional<std::string> DecodeCryptArgs(std::string_view encoded);

} // namespace app
