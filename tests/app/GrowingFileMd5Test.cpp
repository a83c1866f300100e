#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/GrowingFileMd5.h"
#include "platform/Files.h"
#include "platform/Md5.h"
#include "tests/support/TempDir.h"

namespace {

// Appends pieces of varying size, telling the hasher after each, and compares with the digest
// of the finished file.
TEST(GrowingFileMd5, DigestOfAFileHashedWhileItGrows) {
    struct Case {
        const char* name;
        size_t existing; // bytes in the file before the hasher starts (a resumed download)
        size_t total;
        size_t piece;
        bool tell; // false: the writer never reports growth, Finish reads it all
    } cases[] = {
        {"small pieces", 0, 3'500'000, 8000, true},
        {"resumed", 1'234'567, 3'000'000, 65536, true},
        {"one write", 0, 5'000'000, 5'000'000, true},
        {"never told", 0, 2'500'000, 8000, false},
        {"empty", 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::string path = dir / "file_dl";
        std::string bytes(c.total, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        setvbuf(file, nullptr, _IONBF, 0);
        fwrite(bytes.data(), 1, c.existing, file);
        app::GrowingFileMd5 hasher(path);
        for (size_t at = c.existing; at < c.total; at += c.piece) {
            size_t count = std::min(c.piece, c.total - at);
            ASSERT_EQ(fwrite(bytes.data() + at, 1, count, file), count);
            if (c.tell)
                hasher.Grew(static_cast<int64_t>(at + count));
        }
        fclose(file);
        EXPECT_EQ(hasher.Finish(), platform::FileMd5(path));
        // Finished, the hasher holds the file no longer: it can take the target's place.
        EXPECT_TRUE(platform::MoveFile(path, dir / "file"));
    }
}

TEST(GrowingFileMd5, FileThatNeverAppearsHasNoDigest) {
    testsupport::TempDir dir;
    app::GrowingFileMd5 hasher(dir / "never");
    EXPECT_EQ(hasher.Finish(), "");
}

TEST(GrowingFileMd5, DestroyedWithoutFinishStopsItsThread) {
    testsupport::TempDir dir;
    std::ofstream(dir / "f", std::ios::binary) << std::string(3 << 20, 'a');
    app::GrowingFileMd5 hasher(dir / "f");
    hasher.Grew(3 << 20);
}

} // namespace
