#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

std::string Recorder() {
    return VIGIL_BINARY_DIR "/bin/vigil-test-argv" VIGIL_EXE_SUFFIX;
}

std::vector<std::string> ReadRecord(const std::string& path) {
    std::vector<std::string> parts;
    auto text = ReadWholeFile(path);
    if (!text)
        return parts;
    size_t start = 0;
    for (size_t i = 0; i < text->size(); ++i) {
        if ((*text)[i] == '\0') {
            parts.push_back(text->substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

TEST(ProcessTest, RunsTheProgramWithSplitArgumentsInItsFolderAndReadsTheExitCode) {
    testsupport::TempDir dir;
    testsupport::ScopedEnv out("VIGIL_ARGV_OUT", dir / "argv");
    testsupport::ScopedEnv code("VIGIL_EXIT_CODE", "3");
    // Shell syntax in the line stays text: no shell ever sees it.
    std::string line = QuoteArgument(Recorder()) + R"( /crypt "a%2b b" $(touch x);rm "q\"uote")";
    ProcessHandle p = StartProcess(line, dir.path());
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(WaitForProcess(p), 3);
    std::vector<std::string> expected = {dir.path(), Recorder(), "/crypt", "a%2b b",
                                         "$(touch",  "x);rm",    "q\"uote"};
    EXPECT_EQ(ReadRecord(dir / "argv"), expected);
    EXPECT_FALSE(PathExists(dir / "x"));
}

TEST(ProcessTest, AMissingProgramFailsWithALastError) {
    SetLastError(0);
    ProcessHandle p = StartProcess("/nonexistent/program.exe /VERYSILENT");
    EXPECT_FALSE(p.valid());
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(StartProcess("   ").valid());
}

TEST(ProcessTest, WaitingTimesOutOnARunningProgram) {
    testsupport::ScopedEnv sleepy("VIGIL_SLEEP", "1");
    ProcessHandle p = StartProcess(QuoteArgument(Recorder()));
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(WaitForProcess(p, 50), std::nullopt);
    EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
    ASSERT_TRUE(TerminateProcess(p, 137));
    EXPECT_EQ(WaitForProcess(p), 137); // 128 + SIGKILL where the system has no exit code to give
}

TEST(ProcessTest, ListsRunningProgramsByFileName) {
    testsupport::ScopedEnv sleepy("VIGIL_SLEEP", "1");
    ProcessHandle p = StartProcess(QuoteArgument(Recorder()));
    ASSERT_TRUE(p.valid());
    auto names = ListProcessNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "vigil-test-argv" VIGIL_EXE_SUFFIX),
              names.end());
    TerminateProcess(p, 1);
    WaitForProcess(p);
}

} // namespace
