/*
 * Tests ShellExecute with the argument-recording helper. A program is started on its own with its
 * parameters split like a command line and no shell involved. On POSIX anything else, such as a
 * web address, goes whole to the opener named by VIGIL_OPENER. Nothing waits on the started
 * program, so AwaitRecord polls its record file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

std::string Recorder() {
    return VIGIL_BINARY_DIR "/bin/vigil-test-argv" VIGIL_EXE_SUFFIX;
}

// The recorder's file once it is whole (the started program runs on its own: nothing to wait on
// but the file).
std::vector<std::string> AwaitRecord(const std::string& path, size_t parts) {
    std::vector<std::string> out;
    // Up to 1000 reads 10 ms apart, about ten seconds. Each pass splits the whole file again at
    // NUL bytes and returns once at least that many parts are finished.
    for (int i = 0; i < 1000; ++i) {
        out.clear();
        auto text = ReadWholeFile(path);
        size_t start = 0;
        for (size_t k = 0; text && k < text->size(); ++k) {
            if ((*text)[k] == '\0') {
                out.push_back(text->substr(start, k - start));
                start = k + 1;
            }
        }
        if (out.size() >= parts)
            return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return out;
}

TEST(ShellTest, AProgramStartsOnItsOwnWithItsParametersSplitAsOnTheCommandLine) {
    testsupport::TempDir dir;
    testsupport::ScopedEnv out("VIGIL_ARGV_OUT", dir / "argv");
    ASSERT_TRUE(ShellExecute(Recorder(), R"(/crypt "a b" $(touch x))"));
    // Six parts, with the parameters starting at record[2]: "a b" stays whole and $(touch x) is
    // split at its space.
    auto record = AwaitRecord(dir / "argv", 6);
    ASSERT_EQ(record.size(), 6u);
    EXPECT_EQ(record[2], "/crypt");
    EXPECT_EQ(record[3], "a b");
    EXPECT_EQ(record[4], "$(touch");
    EXPECT_EQ(record[5], "x)");
}

#ifndef _WIN32
// Anything that is not a program goes to the opener, as its one argument.
TEST(ShellTest, AnAddressGoesToTheOpenerAsItsOneArgument) {
    testsupport::TempDir dir;
    testsupport::ScopedEnv out("VIGIL_ARGV_OUT", dir / "argv");
    testsupport::ScopedEnv opener("VIGIL_OPENER", Recorder());
    // The ? and & stay inside the single argument, so no shell split the address.
    ASSERT_TRUE(ShellExecute("https://download.vendor.invalid/agreement.html?a=1&b=2"));
    auto record = AwaitRecord(dir / "argv", 3);
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[2], "https://download.vendor.invalid/agreement.html?a=1&b=2");
}

TEST(ShellTest, AnOpenerThatDoesNotExistFailsWithTheSystemsReason) {
    testsupport::ScopedEnv opener("VIGIL_OPENER", "/nonexistent/opener");
    SetLastError(0);
    EXPECT_FALSE(ShellExecute("https://download.vendor.invalid/"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}
#endif

TEST(ShellTest, NothingToOpenFails) {
    SetLastError(0);
    EXPECT_FALSE(ShellExecute(""));
    // Only that some error code was set is checked, not which one.
    EXPECT_NE(GetLastError(), 0u);
}

} // namespace
