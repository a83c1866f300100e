#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileVersion.h"
#include "platform/Files.h"
#include "sim/suite/VersionBlock.h"
#include "tests/support/TempDir.h"

#ifndef _WIN32
// This test program carries a version section of its own, so a copy of it is a native program
// that can be stamped with any version.
__attribute__((section(".vigil_version"), used)) const unsigned char kVersionSection[1024] = {};
#endif

namespace {

using platform::GetFileVersionText;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(platform::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

TEST(FileVersionTest, PeVersionResourceTextsAreNormalised) {
    struct Case {
        std::string resource;
        std::string language;
        std::string expected;
    } cases[] = {
        {"2, 0, 7, 6", "080404b0", "2.0.7.6"},
        {"2, 0, 10, 0", "080404b0", "2.0.10.0"},
        {"3,1", "080404b0", "3.1"},
        {" 1 . 2 ", "080404B0", "1.2"}, // the block key matches without regard to case
        {"2, 0, 7, 6", "040904b0", ""}, // only the Chinese, Unicode block is read
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        WriteBytes(dir / "suite.exe",
                   sim::BuildPeImage(sim::BuildVersionInfo(c.resource, c.language)));
        EXPECT_EQ(GetFileVersionText(dir / "suite.exe"), c.expected)
            << c.resource << " " << c.language;
    }
}

TEST(FileVersionTest, FilesWithoutABlockHaveNoVersion) {
    testsupport::TempDir dir;
    WriteBytes(dir / "plain.exe", sim::BuildPeImage({}));
    EXPECT_EQ(GetFileVersionText(dir / "plain.exe"), "");
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "text.exe", "MZ not really a program"));
    EXPECT_EQ(GetFileVersionText(dir / "text.exe"), "");
    EXPECT_EQ(GetFileVersionText(dir / "missing.exe"), "");
    EXPECT_EQ(GetFileVersionText(dir.path()), "");
}

#ifndef _WIN32 // the version section is the ELF carrier; Windows programs carry a resource
TEST(FileVersionTest, NativeProgramsCarryTheBlockInTheirVersionSection) {
    testsupport::TempDir dir;
    std::string copy = dir / "TarvoDesk.exe";
    std::filesystem::copy_file("/proc/self/exe", copy);
    EXPECT_EQ(GetFileVersionText(copy), "") << "the section starts empty";
    ASSERT_TRUE(sim::StampFileVersion(copy, sim::BuildVersionInfo("2, 0, 7, 5")));
    EXPECT_EQ(GetFileVersionText(copy), "2.0.7.5");
    ASSERT_TRUE(sim::StampFileVersion(copy, {}));
    EXPECT_EQ(GetFileVersionText(copy), "");
    std::vector<uint8_t> tooLarge(sim::kVersionSectionBytes + 1, 1);
    EXPECT_FALSE(sim::StampFileVersion(copy, tooLarge));
}
#endif

TEST(FileVersionTest, EveryCutOfAVersionedFileReadsSafely) {
    // Under the sanitizers a read past the bytes fails this test; otherwise a cut file must never
    // yield a version other than the whole one.
    std::vector<uint8_t> image = sim::BuildPeImage(sim::BuildVersionInfo("2, 0, 7, 6"));
    for (size_t size = 0; size <= image.size(); ++size) {
        auto text = platform::ReadVersionString({image.data(), size}, "080404b0", "FileVersion");
        if (text) {
            EXPECT_EQ(*text, "2, 0, 7, 6") << size;
        }
    }
    std::vector<uint8_t> block = sim::BuildVersionInfo("2, 0, 7, 6");
    for (size_t size = 0; size < block.size(); ++size)
        EXPECT_EQ(
            platform::ReadVersionStringFromBlock({block.data(), size}, "080404b0", "FileVersion"),
            std::nullopt)
            << size;
}

TEST(FileVersionTest, LengthsThatPointOutsideTheBlockAreRefused) {
    std::vector<uint8_t> block = sim::BuildVersionInfo("2, 0, 7, 6");
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"root length beyond the block", 1, 0x7F},
        {"root length below a header", 0, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = block;
        bad[c.offset] = c.value;
        if (c.offset == 0)
            bad[1] = 0;
        EXPECT_EQ(platform::ReadVersionStringFromBlock(bad, "080404b0", "FileVersion"),
                  std::nullopt)
            << c.what;
    }
}

} // namespace
