#include <gtest/gtest.h>

#include <random>

#include "app/CryptArgs.h"

namespace {

using app::DecodeCryptArgs;
using app::EncodeCryptArgs;

// Expected outputs computed with an independent implementation of the same keystream, Base64
// line breaking and form escaping.
TEST(CryptArgsTest, MatchesKnownEncodings) {
    // The first byte is XORed with the stream after one step, not with the seed: 0x00 gives 0xAD.
    EXPECT_EQ(EncodeCryptArgs(std::string(1, '\0')), "/crypt \"rQ%3d%3d\"");
    EXPECT_EQ(
        EncodeCryptArgs(" /debmodel /Vigil /deviceid 0123abcd /currpath \"/opt/x\" /hwnd 65536"),
        "/crypt \"jREBaMsiDq%2fyKVbL3mqoDcg8U8t1RxoRcBOw%2bU6TQzAguu7XQgyHPWeHnI5XbHs1oTqZUVfhdUl"
        "u%0d%0a1cc%2flJ356OGKFw%3d%3d\"");
    EXPECT_EQ(EncodeCryptArgs(""), "/crypt \"\"");
}

TEST(CryptArgsTest, LineBreaksFollowOnlyFull76CharacterLines) {
    auto body = [](size_t n) {
        std::string out = EncodeCryptArgs(std::string(n, 'A'));
        return out.substr(8, out.size() - 9); // inside /crypt "..."
    };
    auto unescapedLength = [](const std::string& s) {
        size_t n = 0;
        for (size_t i = 0; i < s.size(); ++i, ++n)
            if (s[i] == '%')
                i += 2;
        return n;
    };
    std::string b57 = body(57); // 19 full groups: one full line, then the break
    EXPECT_TRUE(b57.ends_with("%0d%0a")) << b57;
    EXPECT_EQ(unescapedLength(b57), 76u + 2u);
    std::string b56 = body(56); // 18 groups and a padded pair: 76 characters, no break
    EXPECT_TRUE(b56.ends_with("%3d")) << b56;
    EXPECT_EQ(b56.find("%0d%0a"), std::string::npos);
    EXPECT_EQ(unescapedLength(b56), 76u);
    std::string b58 = body(58); // a full line, its break, then the padded last byte
    EXPECT_TRUE(b58.ends_with("%3d%3d")) << b58;
    EXPECT_NE(b58.find("%0d%0a"), std::string::npos);
}

TEST(CryptArgsTest, OutputIsAsciiFormSafeAndRoundTrips) {
    std::mt19937 rng(7);
    for (size_t n = 0; n < 300; n += 7) {
        std::string input(n, '\0');
        for (auto& c : input)
            c = static_cast<char>(rng());
        std::string encoded = EncodeCryptArgs(input);
        EXPECT_EQ(encoded, EncodeCryptArgs(input)) << "deterministic";
        for (char c : encoded.substr(8, encoded.size() - 9))
            EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '%' || c == '-' ||
                        c == '.' || c == '_')
                << "character " << int(c);
        EXPECT_EQ(DecodeCryptArgs(encoded), input) << n;
    }
}

TEST(CryptArgsTest, DecodingRefusesWhatNoEncoderWrites) {
    for (const char* bad : {"/crypt \"abc", "%zz", "%4", "ab*d", "QQ==QQ",
                            "hello+world", // not whole groups of four
                            "abc",         // the same
                            "QR%3d%3d",    // bits the padding would drop are set
                            "QQ%3d%3d%3d%3d"})
        EXPECT_EQ(DecodeCryptArgs(bad), std::nullopt) << bad;
}

} // namespace
