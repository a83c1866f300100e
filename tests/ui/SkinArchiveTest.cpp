// The skin archive: entries found by name without case in directory order, read whole; the file
// cache; the readers; images loaded by extension.
#include <gtest/gtest.h>

#include <png.h>

#include "platform/Module.h"
#include "tests/ui/TestFiles.h"
#include "ui/skin/LoadSkinImage.h"
#include "ui/skin/SkinArchive.h"
#include "ui/skin/SkinFileCache.h"
#include "ui/skin/SkinReaders.h"

namespace {

using uitest::Bytes;

// Only the first size bytes are the entry; ReadSkinEntry appends two zero bytes after them.
std::string AsText(const std::vector<std::uint8_t>& bytes, std::size_t size) {
    return std::string(bytes.begin(), bytes.begin() + static_cast<long>(size));
}

TEST(ReadSkinEntry, FindsEntriesWithoutCaseInDirectoryOrder) {
    ui::SkinArchive archive(uitest::MakeZip({{"MainFrame/back.png", {'s', '1'}, false},
                                             {"Readme.txt", {'f', 'i', 'r', 's', 't'}, true},
                                             {"README.TXT", {'s', 'e', 'c'}, true}}));
    // "readme.txt" matches both Readme.txt and README.TXT when case is ignored; the one earlier in
    // the directory wins, so it reads "first".
    const std::pair<std::u16string, std::string> cases[] = {
        {u"MainFrame/back.png", "s1"},
        {u"mainframe/BACK.PNG", "s1"},
        {u"readme.txt", "first"},
    };
    for (const auto& [path, expected] : cases) {
        // A starting value other than any answer shows that the size is written.
        std::size_t size = 99;
        auto bytes = ui::ReadSkinEntry(&archive, path, &size);
        ASSERT_EQ(size, expected.size());
        ASSERT_EQ(bytes.size(), size + 2);
        EXPECT_EQ(AsText(bytes, size), expected);
        EXPECT_EQ(bytes[size], 0);
        EXPECT_EQ(bytes[size + 1], 0);
    }
}

TEST(ReadSkinEntry, NothingForMissingEntriesEmptyOrDamagedArchives) {
    Bytes zip = uitest::MakeZip({{"a.dat", Bytes(300, 'x'), true}});
    ui::SkinArchive good(zip);
    ui::SkinArchive empty({});
    // Forty bytes keep the start of the first entry but lose the central directory at the end of
    // the archive.
    Bytes truncated(zip.begin(), zip.begin() + 40);
    ui::SkinArchive cut(truncated);
    Bytes damaged = zip;
    damaged[35] ^= 0xFF; // inside the deflated data
    ui::SkinArchive broken(damaged);
    std::size_t size = 7;
    EXPECT_TRUE(ui::ReadSkinEntry(&good, u"b.dat", &size).empty());
    // A miss resets size to 0.
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(ui::ReadSkinEntry(&empty, u"a.dat", &size).empty());
    EXPECT_TRUE(ui::ReadSkinEntry(&cut, u"a.dat", &size).empty());
    EXPECT_TRUE(ui::ReadSkinEntry(nullptr, u"a.dat", &size).empty());
    auto fromBroken = ui::ReadSkinEntry(&broken, u"a.dat", &size);
    // A damaged stream may or may not be noticed while inflating, so the test accepts either
    // nothing or a result whose length agrees with the reported size.
    EXPECT_TRUE(fromBroken.empty() || fromBroken.size() == size + 2);
    // 300 bytes plus the two appended zero bytes.
    EXPECT_EQ(ui::ReadSkinEntry(&good, u"a.dat", &size).size(), 302u);
}

TEST(SkinArchive, TheLinkedSkinIsResource129) {
    auto bytes = platform::FindResource(ui::kSkinResourceType, ui::kSkinResourceId);
    ASSERT_FALSE(bytes.empty());
    ui::SkinArchive* before = ui::CurrentSkinArchive();
    // OpenSkinArchive returns 1 and installs the new archive as current. The previous one is saved
    // first and put back before the new one is deleted; deleting first would leave a freed archive
    // current.
    EXPECT_EQ(ui::OpenSkinArchive(platform::GetModuleHandle()), 1);
    ui::SkinArchive* opened = ui::CurrentSkinArchive();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->bytes.size(), bytes.size());
    // Different data addresses show that the archive holds its own copy of the resource bytes.
    EXPECT_NE(opened->bytes.data(), bytes.data()); // a private copy
    std::size_t size = 0;
    EXPECT_FALSE(ui::ReadSkinEntry(opened, u"MainFrame/VigilFrame.dat", &size).empty());
    ui::SetCurrentSkinArchive(before);
    delete opened; // made for this test only; the program keeps its archive to the end
}

TEST(SkinPathHash, AddsThenMultipliesByTen) {
    EXPECT_EQ(ui::SkinPathHash(u""), 0u);
    // Each unit is added and the sum multiplied by 10: (0 + 97) * 10 = 970, then (970 + 98) * 10 =
    // 10680.
    EXPECT_EQ(ui::SkinPathHash(u"ab"), (97u * 10 + 98) * 10);
    // Wraps modulo 2^64 instead of failing on long paths.
    std::u16string longPath(200, u'z');
    // Unsigned 64-bit arithmetic wraps by the language's rules, which gives the reference value.
    std::uint64_t h = 0;
    for (char16_t c : longPath)
        h = (h + c) * 10;
    EXPECT_EQ(ui::SkinPathHash(longPath), h);
}

TEST(SkinFileCache, PresentFileReadOnceMissingFileEveryTime) {
    Bytes text = uitest::Utf16Le(u"[Frame]\r\nwidth=540\r\n");
    std::map<std::u16string, int> reads;
    // The reader counts calls per path. Main.dat returns the text plus two zero bytes, Empty.dat
    // reports size 0, and any other path returns nothing.
    ui::SkinFileCache cache([&](std::u16string_view path, std::size_t* size) {
        ++reads[std::u16string(path)];
        if (path == u"Empty.dat") {
            *size = 0;
            return Bytes(2, 0);
        }
        if (path != u"Main.dat")
            return Bytes{};
        *size = text.size();
        Bytes out = text;
        out.insert(out.end(), {0, 0});
        return out;
    });
    // Over three rounds, the present file is read once and then served from the cache. The missing
    // and empty files are not cached: they are reread every time and answer nullptr.
    for (int i = 0; i < 3; ++i) {
        const std::u16string* main = cache.Text(u"Main.dat");
        ASSERT_NE(main, nullptr);
        // The bytes come back as UTF-16 text, without the two trailing zero bytes.
        EXPECT_EQ(*main, u"[Frame]\r\nwidth=540\r\n");
        EXPECT_EQ(cache.Text(u"Missing.dat"), nullptr);
        EXPECT_EQ(cache.Text(u"Empty.dat"), nullptr);
    }
    EXPECT_EQ(reads[u"Main.dat"], 1);
    EXPECT_EQ(reads[u"Missing.dat"], 3);
    EXPECT_EQ(reads[u"Empty.dat"], 3);
}

// The process-wide readers over an archive of the test's own.
class SkinReadersTest : public testing::Test {
protected:
    // Builds a private archive and makes it current. TearDown restores the previous archive before
    // archive_ is destroyed with the fixture.
    void SetUp() override {
        Bytes red = uitest::EncodeArgbPng(2, 2, {0xFFFF0000, 0xFFFF0000, 0x80000000, 0x80000000});
        // Each 32-bit pixel is stored as blue, green, red, alpha, so the first pixel reads
        // 0x7F030201.
        Bytes bmpRows = {1, 2, 3, 0x7F, 4, 5, 6, 0x40}; // 1 x 2, 32 bits
        // face.gif and x.bmp.png hold PNG bytes under names that must not load as PNG.
        archive_ = std::make_unique<ui::SkinArchive>(uitest::MakeZip({
            {"ReaderFrame/ReaderFrame.dat",
             uitest::Utf16Le(u"[Frame]\r\nwidth=540\r\nTitle = 助手 \r\ncenter = 1r\r\n"
                             u"[1003]\r\n;分隔符\r\nx=6\r\nFontColor=0xFF505050\r\n"),
             true},
            {"ReaderFrame/lock.png", red, false},
            {"ReaderFrame/face.bmp", uitest::MakeBmp(1, 2, 32, bmpRows), true},
            {"ReaderFrame/face.gif", red, true},
            {"ReaderFrame/x.bmp.png", red, true},
        }));
        previous_ = ui::CurrentSkinArchive();
        ui::SetCurrentSkinArchive(archive_.get());
    }
    void TearDown() override { ui::SetCurrentSkinArchive(previous_); }

    std::unique_ptr<ui::SkinArchive> archive_;
    ui::SkinArchive* previous_ = nullptr;
};

TEST_F(SkinReadersTest, ReadIntegersStringsAndColours) {
    const std::u16string path = u"readerframe/READERFRAME.dat";
    // Path and key are matched without case, and section 0 stands for [Frame]. A missing key,
    // section or file all read 0, and "1r" reads 1.
    EXPECT_EQ(ui::GetSkinInt(path, 0, u"Width"), 540);
    EXPECT_EQ(ui::GetSkinInt(path, 0, u"Center"), 1);
    EXPECT_EQ(ui::GetSkinInt(path, 1003, u"x"), 6);
    EXPECT_EQ(ui::GetSkinInt(path, 1003, u"y"), 0);
    EXPECT_EQ(ui::GetSkinInt(path, 1004, u"x"), 0);
    EXPECT_EQ(ui::GetSkinInt(u"TrayFrame.dat", 0, u"width"), 0);
    EXPECT_EQ(ui::GetSkinColor(path, 1003, u"FontColor"), 0xFF505050u);

    std::u16string out = u"stale";
    // The stored title has a blank on each side; both blanks are trimmed.
    EXPECT_EQ(ui::GetSkinString(path, 0, u"title", out, 256), 1);
    EXPECT_EQ(out, u"助手");
    // Cut to capacity - 1 before trimming: " 助" then "助"; " " then empty.
    EXPECT_EQ(ui::GetSkinString(path, 0, u"title", out, 3), 1);
    EXPECT_EQ(out, u"助");
    // The return stays 1 even when the cut leaves nothing.
    EXPECT_EQ(ui::GetSkinString(path, 0, u"title", out, 2), 1);
    EXPECT_EQ(out, u"");
    // A key that does not appear in [Frame] also returns 1, with an empty value.
    EXPECT_EQ(ui::GetSkinString(path, 0, u"image", out, 256), 1);
    EXPECT_EQ(out, u"");
}

TEST_F(SkinReadersTest, LoadSkinImageByExtension) {
    int w = 0, h = 0;
    // The extension is compared without case (".Png"). Flag 0 keeps the top row first, so
    // pixels[2], the first pixel of row 1 in a 2-wide image, is the half-transparent one.
    ui::Image png = ui::LoadSkinImage(u"ReaderFrame/lock.Png", &w, &h, 0);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(png.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(png.pixels[2], 0x80000000u);

    // A last argument of 1 reverses the rows, which swaps the two rows' values.
    ui::Image flipped = ui::LoadSkinImage(u"ReaderFrame/lock.png", &w, &h, 1);
    ASSERT_FALSE(flipped.empty());
    EXPECT_EQ(flipped.pixels[0], 0x80000000u);
    EXPECT_EQ(flipped.pixels[2], 0xFFFF0000u);

    ui::Image bmp = ui::LoadSkinImage(u"readerframe/FACE.BMP", &w, &h, 0);
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(bmp.pixels[0], 0x7F030201u);

    // A GIF is not decoded, and a missing entry fails the same way: both give an empty image.
    EXPECT_TRUE(ui::LoadSkinImage(u"ReaderFrame/face.gif", &w, &h, 0).empty());
    EXPECT_TRUE(ui::LoadSkinImage(u"ReaderFrame/none.png", &w, &h, 0).empty());
    // The extension is looked for anywhere in the path, ".bmp" first: PNG bytes fail as BMP.
    EXPECT_TRUE(ui::LoadSkinImage(u"ReaderFrame/x.bmp.png", &w, &h, 0).empty());
}

} // namespace
