/*
 * Encodes text for a command-line switch and decodes it again. Encoding XORs each byte with a
 * keystream seeded by kCryptSeed, Base64-encodes the result with a CRLF after every 76 characters,
 * escapes it as a form value and wraps it in /crypt "…". Decoding runs the same steps in reverse.
 * XOR with the same stream undoes itself, so one Scramble serves both directions, and each
 * decoding step rejects what its encoding step could not have produced.
 */
#include "app/CryptArgs.h"

#include <cstdint>

#include "platform/Text.h"

namespace app {

namespace {

// A character's position here is its 6-bit value, and UnBase64 finds values by searching this
// string, so it must hold 64 distinct characters.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kPrefix = "/crypt \"";

// XORs every byte with the keystream; the stream advances once before its first byte.
std::string Scramble(std::string_view in) {
    std::string out(in.size(), '\0');
    uint32_t state = kCryptSeed;
    for (size_t i = 0; i < in.size(); ++i) {
        // The state wraps modulo 2^32. Bits 16 to 23 of each new state form the key byte, so the
        // stream depends only on kCryptSeed and the byte's position.
        state = state * 214013u + 2531011u;
        out[i] = static_cast<char>(static_cast<uint8_t>(in[i]) ^ ((state >> 16) & 0xFF));
    }
    return out;
}

std::string Base64(std::string_view in) {
    std::string out;
    size_t i = 0;
    size_t lineChars = 0;
    auto byte = [&](size_t k) { return static_cast<uint8_t>(in[k]); };
    // Each full three-byte group becomes four characters. For example, bytes 0x4D 0x61 0x6E give v
    // = 0x4D616E, whose 6-bit fields 19, 22, 5, 46 map to "TWFu".
    for (; i + 3 <= in.size(); i += 3) {
        uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        for (int s = 18; s >= 0; s -= 6)
            out.push_back(kAlphabet[(v >> s) & 63]);
        lineChars += 4;
        // A CRLF follows every 19 groups. A 57-byte input therefore ends in CRLF, and a trailing
        // partial group is never followed by one.
        if (lineChars == 76) {
            out += "\r\n";
            lineChars = 0;
        }
    }
    // Leftover bytes are zero-filled on the right: one byte gives two characters and "==", two
    // bytes give three characters and "=".
    size_t rest = in.size() - i;
    if (rest == 1) {
        uint32_t v = byte(i) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out += "=";
    }
    return out;
}

bool IsUnreserved(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '.' || c == '_';
}

// Base64's '+', '/', '=' and the CR LF line breaks all leave as lowercase escapes: %2b, %2f, %3d,
// %0d%0a.
std::string EscapeFormValue(std::string_view in) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(in.size() * 3);
    for (char c : in) {
        if (c == ' ') {
            out.push_back('+');
        } else if (IsUnreserved(c)) {
            out.push_back(c);
        } else {
            auto b = static_cast<uint8_t>(c);
            out.push_back('%');
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        }
    }
    return out;
}

std::optional<std::string> UnescapeFormValue(std::string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '+') {
            out.push_back(' ');
        } else if (in[i] == '%') {
            // Both hex digits must exist, so a '%' among the last two characters rejects the whole
            // input.
            if (i + 2 >= in.size())
                return std::nullopt;
            int hi = platform::HexDigitValue(in[i + 1]), lo = platform::HexDigitValue(in[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(in[i]);
        }
    }
    return out;
}

// Strict: only what Base64() writes decodes. Groups of four characters (line breaks aside), "="
// only to fill the last group, and no bits left over that the padding would have dropped.
std::optional<std::string> UnBase64(std::string_view in) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    size_t padding = 0;
    size_t characters = 0;
    for (char c : in) {
        if (c == '\r' || c == '\n')
            continue;
        ++characters;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding)
            return std::nullopt; // data after padding
        const char* p = nullptr;
        for (const char* a = kAlphabet; *a; ++a)
            if (*a == c)
                p = a;
        if (!p)
            return std::nullopt;
        // Older bits shift off the top of the 32-bit accumulator. Only the low bits matter: each
        // output byte is the 8 bits just above the `bits` still pending.
        acc = (acc << 6) | static_cast<uint32_t>(p - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // After a valid last group, fewer than 6 bits remain, and they must be zero. For example,
    // "TQ==" leaves 4 zero bits. An empty input passes and decodes to an empty string.
    if (padding > 2 || bits >= 6 || characters % 4 != 0 || (acc & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    return out;
}

} // namespace

std::string EncodeCryptArgs(std::string_view text) {
    return std::string(kPrefix) + EscapeFormValue(Base64(Scramble(text))) + "\"";
}

std::optional<std::string> DecodeCryptArgs(std::string_view encoded) {
    // Without the prefix, the whole input is taken as escaped Base64. With the prefix, the closing
    // quote is required.
    if (encoded.starts_with(kPrefix)) {
        encoded.remove_prefix(kPrefix.size());
        if (!encoded.ends_with('"'))
            return std::nullopt;
        encoded.remove_suffix(1);
    }
    auto base64 = UnescapeFormValue(encoded);
    if (!base64)
        return std::nullopt;
    auto scrambled = UnBase64(*base64);
    if (!scrambled)
        return std::nullopt;
    return Scramble(*scrambled); // XOR with the same stream restores the text
}

} // namespace app
