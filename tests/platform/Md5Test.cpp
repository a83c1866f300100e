/*
 * Checks the incremental MD5 helper against fixed digests. It checks that feeding bytes in uneven
 * pieces gives the same digest as one call, and that Finish leaves the object ready for new input.
 * It then checks FileMd5 on a large file, an empty file, a folder and a missing path; the last two
 * answer with an empty string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Md5.h"
#include "tests/support/TempDir.h"

namespace {

using platform::FileMd5;
using platform::Md5Digest;

// One-shot digest: a fresh Md5Digest, one Update, then Finish. The other tests compare against
// this result.
std::string Digest(std::string_view bytes) {
    Md5Digest digest;
    digest.Update(bytes);
    return digest.Finish();
}

TEST(Md5Digest, KnownDigests) {
    struct Case {
        std::string bytes;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Digest(c.bytes), c.md5) << c.bytes;
}

TEST(Md5Digest, PiecesGiveTheDigestOfTheWholeAndFinishStartsAfresh) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>(i * 7 + (i >> 8));
    Md5Digest digest;
    // Step sizes follow step * 3 % 9973 + 1, giving 1, 4, 13, 40 and so on, never above 9973, so
    // the input is cut at uneven places. substr clips the last piece to the bytes that are left.
    for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 % 9973 + 1)
        digest.Update(std::string_view(bytes).substr(at, step));
    EXPECT_EQ(digest.Finish(), Digest(bytes));
    digest.Update("abc");
    EXPECT_EQ(digest.Finish(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(FileMd5, RegularFilesOnly) {
    testsupport::TempDir dir;
    std::string big(3 << 20, 'x'); // more than one read
    std::ofstream(dir / "big", std::ios::binary) << big;
    std::ofstream(dir / "empty", std::ios::binary);
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(FileMd5(dir / "big"), Digest(big));
    EXPECT_EQ(FileMd5(dir / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(FileMd5(dir / "folder"), "");
    EXPECT_EQ(FileMd5(dir / "missing"), "");
}

} // namespace
