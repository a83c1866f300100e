#include <gtest/gtest.h>

#include "platform/DynamicLibrary.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// The test library's folder and file name (VIGIL_TEST_LIBRARY is its full path).
std::string Folder(const std::string& path) {
    return path.substr(0, path.find_last_of("/\\"));
}
std::string Name(const std::string& path) {
    return path.substr(path.find_last_of("/\\") + 1);
}

TEST(DynamicLibraryTest, SearchPathFoldersAreTriedInOrder) {
    const std::string library = VIGIL_TEST_LIBRARY;
    testsupport::TempDir empty;
    // The misses come first: once loaded, a library is found by its name alone on Windows.
    struct Case {
        std::string searchPath;
        bool found;
    } cases[] = {
        {empty.path(), false},
        {"", false},
        {empty.path() + ";" + Folder(library), true},
        {";;" + Folder(library) + ";", true},
        {Folder(library), true},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        std::string tried, error;
        void* handle = LoadLibraryFromSearchPath(Name(library), c.searchPath, &tried, &error);
        EXPECT_EQ(handle != nullptr, c.found) << c.searchPath;
        if (!c.found) {
            EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << c.searchPath;
            continue;
        }
        using Answer = int (*)();
        auto answer = reinterpret_cast<Answer>(FindExport(handle, "VigilTestAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(FindExport(handle, "NotExported"), nullptr);
    }
}

TEST(DynamicLibraryTest, AFileThatIsNoLibraryIsFoundButFailsToLoad) {
    testsupport::TempDir dir;
    const std::string name = Name(VIGIL_TEST_LIBRARY);
    ASSERT_TRUE(WriteFileAtomically(dir / name, "not a library"));
    std::string tried, error;
    SetLastError(0);
    EXPECT_EQ(LoadLibraryFromSearchPath(name, dir.path(), &tried, &error), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    EXPECT_NE(tried.find(name), std::string::npos);
    EXPECT_FALSE(error.empty());
}

TEST(AnsiCodePageTest, ConvertsThroughTheSystemsCodePage) {
    // The program's manifest asks for UTF-8 as the code page where the system honours it; the
    // conversions must agree with whatever the system reports.
    uint32_t page = GetAnsiCodePage();
    EXPECT_NE(page, 0u);
    EXPECT_EQ(AnsiToUtf16("plain ASCII 123"), u"plain ASCII 123");
    EXPECT_EQ(Utf16ToAnsi(u"plain ASCII 123"), "plain ASCII 123");
    if (page == 65001) {
        EXPECT_EQ(AnsiToUtf16("\xE5\xBD\xA9"), u"彩");
        EXPECT_EQ(Utf16ToAnsi(u"彩"), "\xE5\xBD\xA9");
    }
    EXPECT_EQ(AnsiToUtf16(""), u"");
}

} // namespace
