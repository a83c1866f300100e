/*
 * Tests that AppendToFile creates the file and adds bytes at its end, and that CurrentDirectory
 * names the working folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "platform/LastError.h"
#include "tests/support/TempDir.h"

namespace {

TEST(FilesTest, AppendingMakesTheFileAndKeepsWhatWasThere) {
    testsupport::TempDir dir;
    std::string file = dir / "records.jsonl";
    struct Step {
        std::string bytes;
        std::string after;
    } steps[] = {
        {"one\n", "one\n"},
        {"", "one\n"},
        {"two\n", "one\ntwo\n"},
        {std::string("\0\r\n", 3), std::string("one\ntwo\n\0\r\n", 11)},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(platform::AppendToFile(file, s.bytes));
        EXPECT_EQ(platform::ReadWholeFile(file), s.after);
    }
}

TEST(FilesTest, AppendingWhereNoFileCanBeFails) {
    testsupport::TempDir dir;
    // A folder at the path and a missing parent both fail with a nonzero last error, so no parent
    // folders are made.
    for (std::string path : {dir.path(), dir / "missing/records.jsonl"}) {
        platform::SetLastError(0);
        EXPECT_FALSE(platform::AppendToFile(path, "line\n")) << path;
        EXPECT_NE(platform::GetLastError(), 0u) << path;
    }
}

TEST(FilesTest, TheCurrentDirectoryIsTheProcesssWorkingFolder) {
    std::string folder = platform::CurrentDirectory();
    ASSERT_FALSE(folder.empty());
    // The result is read as UTF-8, and equivalent accepts the same folder under a different
    // spelling.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::u8path(folder),
                                            std::filesystem::current_path()));
}

} // namespace
