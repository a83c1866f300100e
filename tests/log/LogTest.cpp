/*
 * Tests the Logger end to end. It is enabled only when a debuglog.cfg marker sits in the folder it
 * is given, and it then writes stamped, CRLF-ended lines to a file under log/ named by its start
 * second. Lines are cut to kMaxLineBytes, the caller's last error survives writing, runs started
 * in one second share a file, and concurrent writes stay whole. Each test uses its own TempDir.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "log/Log.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "tests/support/TempDir.h"

namespace {

using logging::Logger;

// The format attribute makes the compiler check arguments as for printf; the va_list is then
// handed to Logger::Write.
void WriteTo(Logger& logger, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteTo(Logger& logger, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logger.Write(format, args);
    va_end(args);
}

std::string ReadLog(const Logger& logger) {
    // A missing file reads as "<no file>" so a failed comparison shows why.
    return platform::ReadWholeFile(logger.filePath()).value_or("<no file>");
}

// Matches one whole log line: a date and time stamp, a tab, text without CR or LF, then CRLF.
const std::regex kLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t[^\r\n]*\r\n)");

TEST(LogTest, WithoutTheMarkerNothingIsCreatedOrWritten) {
    testsupport::TempDir dir;
    Logger logger(dir.path());
    EXPECT_FALSE(logger.enabled());
    WriteTo(logger, "hello %d", 1);
    // Without the marker, not even the log folder is made.
    EXPECT_FALSE(platform::PathExists(dir / "log"));
}

TEST(LogTest, MarkerEnablesOneFileNamedByTheStartSecondWithStampedLines) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "debuglog.cfg", ""));
    Logger logger(dir.path());
    ASSERT_TRUE(logger.enabled());
    EXPECT_TRUE(platform::IsDirectory(dir / "log"));
    // The folder's own name may hold characters that mean something in a pattern.
    const std::string folder = dir.path() + "/log/";
    ASSERT_EQ(logger.filePath().substr(0, folder.size()), folder);
    // The name must be eight digits, an underscore, six digits and ".log".
    EXPECT_TRUE(std::regex_match(logger.filePath().substr(folder.size()),
                                 std::regex(R"(\d{8}_\d{6}\.log)")))
        << logger.filePath();
    WriteTo(logger, "MESS %d Type %d", 10101, 0);
    // Passing the text through "%s" keeps its '%' from being read as a conversion.
    WriteTo(logger, "%s", "100% literal");
    std::string text = ReadLog(logger);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        text, std::regex(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\tMESS 10101 Type 0\r\n)"
                         R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t100% literal\r\n)")))
        << text;
}

TEST(LogTest, LongTextIsCutAt1024BytesAndStillEndsTheLine) {
    testsupport::TempDir dir;
    platform::WriteFileAtomically(dir / "debuglog.cfg", "");
    Logger logger(dir.path());
    std::string longText(3000, 'x');
    WriteTo(logger, "%s", longText.c_str());
    std::string text = ReadLog(logger);
    // The whole file is kMaxLineBytes plus the two-byte CRLF, so the limit counts the stamp and
    // tab as well as the text.
    ASSERT_EQ(text.size(), Logger::kMaxLineBytes + 2);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text[text.size() - 3], 'x');
}

TEST(LogTest, TheCallersLastErrorSurvivesEvenWhenTheFileCannotBeOpened) {
    testsupport::TempDir dir;
    platform::WriteFileAtomically(dir / "debuglog.cfg", "");
    Logger logger(dir.path());
    // A folder at the log file's path makes opening it fail.
    platform::CreateDirectory(logger.filePath()); // a folder where the file should be
    platform::SetLastError(1234);
    WriteTo(logger, "lost %d", 1);
    EXPECT_EQ(platform::GetLastError(), 1234u);
    // Through the process-wide entry point, whether or not it is enabled.
    platform::SetLastError(4321);
    // Only the last error is checked here, not where the text goes.
    logging::Log("anything %s", "at all");
    EXPECT_EQ(platform::GetLastError(), 4321u);
}

TEST(LogTest, RunsStartedInTheSameSecondShareOneFile) {
    testsupport::TempDir dir;
    platform::WriteFileAtomically(dir / "debuglog.cfg", "");
    std::unique_ptr<Logger> first, second;
    do { // the two starts must fall in one second; a boundary between them just tries again
        first = std::make_unique<Logger>(dir.path());
        second = std::make_unique<Logger>(dir.path());
    } while (first->filePath() != second->filePath());
    WriteTo(*first, "first run");
    WriteTo(*second, "second run");
    // Both lines land in one file, so the second logger adds to it rather than replacing it.
    std::string text = ReadLog(*first);
    EXPECT_NE(text.find("\tfirst run\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tsecond run\r\n"), std::string::npos);
}

TEST(LogTest, LinesFromManyThreadsStayWhole) {
    testsupport::TempDir dir;
    platform::WriteFileAtomically(dir / "debuglog.cfg", "");
    Logger logger(dir.path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < 200; ++i)
                WriteTo(logger, "thread %d line %d %s", t, i, std::string(100, 'a' + t).c_str());
        });
    for (auto& th : threads)
        th.join();
    std::string text = ReadLog(logger);
    size_t lines = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kLine);
         it != std::sregex_iterator(); ++it)
        ++lines;
    // Eight threads times 200 lines each.
    EXPECT_EQ(lines, 1600u);
    // Removing every whole line must leave nothing, so any partial or interleaved text shows up.
    EXPECT_EQ(std::regex_replace(text, kLine, ""), "") << "a torn or merged line";
}

} // namespace
