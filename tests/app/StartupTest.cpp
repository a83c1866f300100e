#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Startup.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"

namespace {

using namespace app;

platform::LocalTime Date(int y, int m, int d) {
    platform::LocalTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    return t;
}

std::u16string Yesterday() {
    time_t now = time(nullptr) - 24 * 3600;
    tm fields = *localtime(&now); // tests run on one thread
    return FormatDateStamp(Date(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday));
}

TEST(DateStampTest, DigitsRunTogetherWithoutZerosOrSeparators) {
    struct Case {
        platform::LocalTime date;
        const char16_t* stamp;
    } cases[] = {
        {Date(2013, 1, 5), u"201315"},
        {Date(2013, 12, 11), u"20131211"},
        {Date(2013, 11, 1), u"2013111"},
        {Date(2013, 1, 11), u"2013111"}, // the same text as 1 November
        {Date(2026, 10, 10), u"20261010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateStamp(c.date), c.stamp);
}

class StartGateTest : public ::testing::Test {
protected:
    // Where the registry is the system's (Windows), each test starts without the gate's key.
    void SetUp() override { platform::RegDeleteKey(platform::Hive::LocalMachine, kGateKey); }

    testsupport::TempDir dir_;
    testsupport::ScopedEnv env_{"VIGIL_REGISTRY", dir_ / "registry.json"};

    void Store(std::u16string_view value) {
        ASSERT_TRUE(
            platform::RegWriteString(platform::Hive::LocalMachine, kGateKey, kGateValue, value));
    }
};

TEST_F(StartGateTest, OnlyTodaysStampStopsTheProgram) {
    EXPECT_FALSE(IsDontRemindToday()) << "no key";
    const std::u16string today = FormatDateStamp(platform::GetLocalTime());
    struct Case {
        std::u16string stored;
        bool stops;
    } cases[] = {
        {today, true}, {u"000", false}, {Yesterday(), false}, {today + u"0", false}, {u"", false}};
    for (const auto& c : cases) {
        Store(c.stored);
        EXPECT_EQ(IsDontRemindToday(), c.stops) << platform::Utf16ToUtf8(c.stored);
    }
}

TEST_F(StartGateTest, SavingWritesTodayOrThreeZeros) {
    SaveDontRemind(true);
    EXPECT_TRUE(IsDontRemindToday());
    EXPECT_EQ(platform::RegReadString(platform::Hive::LocalMachine, kGateKey, kGateValue),
              FormatDateStamp(platform::GetLocalTime()));
    SaveDontRemind(false);
    EXPECT_FALSE(IsDontRemindToday());
    EXPECT_EQ(platform::RegReadString(platform::Hive::LocalMachine, kGateKey, kGateValue), u"000");
}

#ifndef _WIN32
// (The stand-in's file: the system's registry has no such failure to provoke.)
TEST_F(StartGateTest, RegistryFailuresAreSilentAndLeaveTheFileAlone) {
    const std::string damaged = "not json";
    ASSERT_TRUE(platform::WriteFileAtomically(dir_ / "registry.json", damaged));
    EXPECT_FALSE(IsDontRemindToday());
    SaveDontRemind(true);
    EXPECT_EQ(platform::ReadWholeFile(dir_ / "registry.json"), damaged);
}
#endif

TEST(DirectoryMakerTest, MakesEveryFolderBeforeTheLastSeparator) {
    testsupport::TempDir dir;
    CreateDirectoryPath(dir / "a/b\\c/");
    EXPECT_TRUE(platform::IsDirectory(dir / "a/b/c"));
    CreateDirectoryPath(dir / "x/y/file.txt");
    EXPECT_TRUE(platform::IsDirectory(dir / "x/y"));
    EXPECT_FALSE(platform::PathExists(dir / "x/y/file.txt"));
}

TEST(DirectoryMakerTest, PathsWithoutSeparatorsCreateNothing) {
    testsupport::TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    CreateDirectoryPath("plain");
    CreateDirectoryPath("");
    EXPECT_FALSE(platform::PathExists(dir / "plain"));
    ASSERT_EQ(chdir("/"), 0);
}

TEST(DirectoryMakerTest, ASecondRunChangesNothing) {
    testsupport::TempDir dir;
    ASSERT_TRUE(CreateDirectoryPath(dir / "Tarvo/"));
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "Tarvo/kept", "data"));
    struct stat before {};
    ASSERT_EQ(stat((dir / "Tarvo").c_str(), &before), 0);
    EXPECT_TRUE(CreateDirectoryPath(dir / "Tarvo/"));
    struct stat after {};
    ASSERT_EQ(stat((dir / "Tarvo").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(platform::ReadWholeFile(dir / "Tarvo/kept"), "data");
}

// Whatever stands in the way that is not a folder stays as it was; the maker stops there.
TEST(DirectoryMakerTest, NeverDeletesWhatIsInTheWay) {
    const struct {
        const char* what;
        const char* inTheWay; // a file the test puts there
        const char* path;     // asked for
        const char* stoppedAt;
        bool throughLink;
    } cases[] = {
        {"a file where the last folder goes", "Tarvo", "Tarvo/", "Tarvo", false},
        {"a file where a middle folder goes", "a", "a/b/c/", "a", false},
        {"a file reached through a link to a folder", "real/f", "link/f/x/", "link/f", true},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        if (c.throughLink)
            continue; // links need rights a test does not have on Windows
#endif
        testsupport::TempDir dir;
        ASSERT_TRUE(platform::CreateParentFolders(dir / c.inTheWay));
        ASSERT_TRUE(platform::WriteFileAtomically(dir / c.inTheWay, "user data"));
#ifndef _WIN32
        ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
#endif
        std::string failedAt, reason;
        EXPECT_FALSE(platform::CreateParentFolders(dir / c.path, &failedAt, &reason)) << c.what;
        EXPECT_EQ(failedAt, dir / c.stoppedAt) << c.what;
#ifndef _WIN32
        EXPECT_EQ(reason, strerror(ENOTDIR)) << c.what;
#else
        EXPECT_FALSE(reason.empty()) << c.what; // the system's own words
#endif
        EXPECT_FALSE(CreateDirectoryPath(dir / c.path)) << c.what;
        EXPECT_EQ(platform::ReadWholeFile(dir / c.inTheWay), "user data") << c.what;
    }
}

#ifndef _WIN32
// A link that points at itself or at nothing cannot be looked through, whoever runs the maker
// (root included); the failure names the link itself. (POSIX links: the Windows equivalent
// needs a privilege of its own.)
TEST(DirectoryMakerTest, AFolderThatCannotBeMadeNamesItsReason) {
    const struct {
        const char* link;
        const char* target;
        int error;
    } cases[] = {{"loop", "loop", ELOOP}, {"dangling", "missing", ENOENT}};
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        ASSERT_EQ(symlink((dir / c.target).c_str(), (dir / c.link).c_str()), 0);
        std::string failedAt, reason;
        EXPECT_FALSE(platform::CreateParentFolders(dir / c.link + "/inner/", &failedAt, &reason));
        EXPECT_EQ(failedAt, dir / c.link) << c.link;
        EXPECT_EQ(reason, strerror(c.error)) << c.link;
        EXPECT_FALSE(platform::PathExists(dir / c.target)) << c.link; // nothing made behind it
    }
}
#endif

TEST(FontFaceTest, OldSystemsGetTahoma) {
    struct Case {
        int major;
        const char16_t* face;
    } cases[] = {{5, u"Tahoma"}, {6, u"微软雅黑"}, {10, u"微软雅黑"}};
    for (const auto& c : cases) {
        ChooseUiFontFace(c.major);
        EXPECT_EQ(UiFontFace(), c.face) << c.major;
    }
}

} // namespace
