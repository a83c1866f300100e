/*
 * Tests the process helpers by starting a helper binary that writes its folder and arguments,
 * NUL-separated, into the file named by VIGIL_ARGV_OUT. Its exit code, printed bytes and sleeping
 * are set through environment variables. Covered: argument splitting with no shell, failures
 * reported through the last error, standard output through a pipe, wait timeouts, listing programs
 * by file name, termination by handle and by id, detached starts and, on POSIX, execute
 * permission.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

std::string Recorder() {
    return VIGIL_BINARY_DIR "/bin/vigil-test-argv" VIGIL_EXE_SUFFIX;
}

// Splits the record at each NUL byte. Bytes after the last NUL are dropped, so a record still
// being written yields only its finished parts, and a missing file yields an empty list.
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
    // The record starts with the folder the program ran in and its own path, then each argument.
    // The quotes keep "a%2b b" whole, the escaped quote survives inside q"uote, and $(touch x);rm
    // is split only at its space.
    std::vector<std::string> expected = {dir.path(), Recorder(), "/crypt", "a%2b b",
                                         "$(touch",  "x);rm",    "q\"uote"};
    EXPECT_EQ(ReadRecord(dir / "argv"), expected);
    // No file x means the $(touch x) text never ran as a command.
    EXPECT_FALSE(PathExists(dir / "x"));
}

TEST(ProcessTest, AMissingProgramFailsWithALastError) {
    SetLastError(0);
    ProcessHandle p = StartProcess("/nonexistent/program.exe /VERYSILENT");
    EXPECT_FALSE(p.valid());
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(StartProcess("   ").valid());
}

// The bytes VIGIL_PRINT_BYTES makes the recorder write.
std::string PrintedBytes(size_t count) {
    std::string bytes;
    // Bytes 0 to 4 are the digits '0' to '4', byte 5 is a space, and from byte 6 on each is 'a' +
    // i % 26. So a count of 6 gives "01234 ", and byte 6 would be 'g'.
    for (size_t i = 0; i < count; ++i)
        bytes += i < 5    ? static_cast<char>('0' + i)
                 : i == 5 ? ' '
                          : static_cast<char>('a' + i % 26);
    return bytes;
}

// What the program writes arrives whole, however many pieces it comes in, and ends once the
// program did; a program that is still running still writes to the pipe.
TEST(ProcessTest, StandardOutputArrivesThroughAPipeUntilTheProgramEnds) {
    for (size_t size : {size_t{0}, size_t{6}, size_t{200000}}) { // 200000: more than a pipe holds
        testsupport::ScopedEnv print("VIGIL_PRINT_BYTES", std::to_string(size));
        testsupport::ScopedEnv code("VIGIL_EXIT_CODE", "4");
        ProcessOutput output = kNoProcessOutput;
        ProcessHandle p = StartProcessWithOutput(QuoteArgument(Recorder()), &output);
        ASSERT_TRUE(p.valid());
        // The pipe end is set by a successful start; the last case below shows that a failed start
        // sets it to kNoProcessOutput.
        ASSERT_NE(output, kNoProcessOutput);
        std::string read;
        char piece[4096];
        int64_t got;
        while ((got = ReadProcessOutput(output, piece, sizeof piece)) > 0)
            read.append(piece, static_cast<size_t>(got));
        // The loop stops at a result of 0 or less. Only 0, the end of output once the program is
        // gone, passes.
        EXPECT_EQ(got, 0) << size;
        EXPECT_EQ(read, PrintedBytes(size)) << size;
        EXPECT_EQ(WaitForProcess(p), 4);
        CloseProcessOutput(output);
    }

    testsupport::ScopedEnv print("VIGIL_PRINT_BYTES", "6");
    testsupport::ScopedEnv sleepy("VIGIL_SLEEP", "1");
    ProcessOutput output = kNoProcessOutput;
    ProcessHandle p = StartProcessWithOutput(QuoteArgument(Recorder()), &output);
    ASSERT_TRUE(p.valid());
    std::string line;
    char piece[16];
    // With VIGIL_SLEEP set the program keeps running after printing, so the end of output would
    // not come yet. The loop reads only until the space that ends "01234 ".
    while (line.find(' ') == std::string::npos) {
        int64_t got = ReadProcessOutput(output, piece, sizeof piece);
        ASSERT_GT(got, 0);
        line.append(piece, static_cast<size_t>(got));
    }
    EXPECT_EQ(line, "01234 ");
    ASSERT_TRUE(TerminateProcess(p, 137));
    EXPECT_EQ(WaitForProcess(p), 137);
    // Once the program is killed and waited for, its pipe reports end of output rather than
    // waiting for more.
    EXPECT_EQ(ReadProcessOutput(output, piece, sizeof piece), 0);
    CloseProcessOutput(output);

    // Starting from 7 shows that the failed start writes kNoProcessOutput into the out-parameter
    // rather than leaving it as it was.
    ProcessOutput none = 7;
    EXPECT_FALSE(StartProcessWithOutput("/nonexistent/program.exe", &none).valid());
    EXPECT_EQ(none, kNoProcessOutput);
}

TEST(ProcessTest, WaitingTimesOutOnARunningProgram) {
    testsupport::ScopedEnv sleepy("VIGIL_SLEEP", "1");
    ProcessHandle p = StartProcess(QuoteArgument(Recorder()));
    ASSERT_TRUE(p.valid());
    // A wait limited to 50 on a sleeping program gives no exit code and sets the last error to
    // WAIT_TIMEOUT.
    EXPECT_EQ(WaitForProcess(p, 50), std::nullopt);
    EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
    ASSERT_TRUE(TerminateProcess(p, 137));
    EXPECT_EQ(WaitForProcess(p), 137); // 128 + SIGKILL where the system has no exit code to give
}

TEST(ProcessTest, ListsRunningProgramsByFileName) {
    testsupport::ScopedEnv sleepy("VIGIL_SLEEP", "1");
    ProcessHandle p = StartProcess(QuoteArgument(Recorder()));
    ASSERT_TRUE(p.valid());
    // The program must appear under its bare file name with the suffix, not under its full path.
    auto names = ListProcessNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "vigil-test-argv" VIGIL_EXE_SUFFIX),
              names.end());
    TerminateProcess(p, 1);
    WaitForProcess(p);
}

TEST(ProcessTest, LongProgramNamesAreListedWhole) {
    // The kernel's own short name would be cut to 15 bytes ("iTunesHelperPro").
    testsupport::TempDir dir;
    std::string program = dir / "iTunesHelperProgram.exe";
    ASSERT_TRUE(CopyFile(Recorder(), program, false));
    testsupport::ScopedEnv sleepy("VIGIL_SLEEP", "1");
    ProcessHandle p = StartProcess(QuoteArgument(program));
    ASSERT_TRUE(p.valid());
    // The child lists under its own name once its exec is done, not at once after the fork.
    bool listed = false;
    // Polls about every 5 ms for up to 10 seconds of GetTickCount64 time, stopping as soon as the
    // long name shows up.
    for (uint64_t end = GetTickCount64() + 10000; !listed && GetTickCount64() < end; Sleep(5)) {
        auto names = ListProcessNames();
        listed = std::find(names.begin(), names.end(), "iTunesHelperProgram.exe") != names.end();
    }
    EXPECT_TRUE(listed);
    TerminateProcess(p, 137);
    WaitForProcess(p);
}

TEST(ProcessTest, TerminatingRefusesIdsThatNameGroupsOrTheCallerAndEndsAChild) {
    // To POSIX kill(), 0, -1 and other negatives address process groups or every process, and the
    // test's own pid would end the caller. Each must be refused with ERROR_INVALID_PARAMETER.
    for (int pid : {0, -1, -12345, static_cast<int>(getpid())}) {
        SetLastError(0);
        EXPECT_FALSE(TerminateProcessById(pid, 4)) << pid;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << pid;
    }
    testsupport::ScopedEnv sleepy("VIGIL_SLEEP", "1");
    ProcessHandle p = StartProcess(QuoteArgument(Recorder()));
    ASSERT_TRUE(p.valid());
    EXPECT_TRUE(TerminateProcessById(p.pid, 4));
#ifdef _WIN32
    EXPECT_EQ(WaitForProcess(p), 4); // the system keeps the exit code it was given
#else
    // A killed POSIX child has no exit code of its own, so the wait reports 128 plus the signal
    // number and the 4 passed in is lost.
    EXPECT_EQ(WaitForProcess(p), 128 + SIGKILL);
#endif
}

TEST(ProcessTest, ADetachedProgramRunsOnItsOwn) {
    testsupport::TempDir dir;
    testsupport::ScopedEnv out("VIGIL_ARGV_OUT", dir / "argv");
    ASSERT_TRUE(StartDetachedProcess(QuoteArgument(Recorder()) + " opened", dir.path()));
    // The program writes its record and ends; nothing here waits for it, so poll for the record.
    std::vector<std::string> record;
    // Up to 500 tries 10 ms apart, about five seconds, until the record holds folder, program and
    // argument.
    for (int i = 0; i < 500 && record.size() < 3; ++i) {
        record = ReadRecord(dir / "argv");
        if (record.size() < 3)
            usleep(10 * 1000);
    }
    EXPECT_EQ(record, (std::vector<std::string>{dir.path(), Recorder(), "opened"}));
    EXPECT_FALSE(StartDetachedProcess("/nonexistent/program"));
}

#ifndef _WIN32
// (Execute permission: on Windows any file may be started, so there is nothing to grant.)
TEST(ProcessTest, SetExecutableLetsADownloadedFileRun) {
    testsupport::TempDir dir;
    std::string copy = dir / "installer.exe";
    ASSERT_TRUE(CopyFile(Recorder(), copy, false));
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    // With only owner read and write permission the start fails with ERROR_ACCESS_DENIED. After
    // SetExecutable the same copy starts and ends with 0.
    EXPECT_FALSE(StartProcess(QuoteArgument(copy)).valid());
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetExecutable(copy));
    ProcessHandle p = StartProcess(QuoteArgument(copy));
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(WaitForProcess(p), 0);
    EXPECT_FALSE(SetExecutable(dir / "missing.exe"));
}
#endif

} // namespace
