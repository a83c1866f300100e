// Font sizes, widths, fitting and the two drawing modes, on the installed faces.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ui/text/DefaultFontFace.h"
#include "ui/text/DrawTextInto.h"
#include "ui/text/Font.h"
#include "ui/text/TextMetrics.h"

namespace {

const std::u16string kYaHei = u"微软雅黑";
const std::u16string kTahoma = u"Tahoma";

// For example, 9 points is 9 * 96 / 72 = 12 pixels, and 11 points is 14.67, which rounds to 15.
// The result is negative, and a zero divisor in MulDiv yields 0.
TEST(PointsToPixels, NegativeHeightAtNinetySixDpi) {
    const std::pair<int, int> cases[] = {{9, -12}, {10, -13}, {11, -15}, {12, -16}, {0, 0}};
    for (const auto& [points, pixels] : cases)
        EXPECT_EQ(ui::PointsToPixels(points), pixels) << points;
    EXPECT_EQ(ui::MulDiv(-3, 1, 2), -2); // halves round away from zero
    EXPECT_EQ(ui::MulDiv(3, 1, 2), 2);
    EXPECT_EQ(ui::MulDiv(1, 1, 0), 0);
}

// A 12-pixel font is the 9-point size, so the 9-point line height must equal the cell plus one
// more descent, scaled again by 96 / 72.
TEST(FontLineHeight, CellPlusDescentScaledAgain) {
    for (const std::u16string& face : {kYaHei, kTahoma}) {
        ui::Font font(face, 12, ui::kWeightNormal);
        ASSERT_TRUE(font.valid());
        ASSERT_GT(font.descent(), 0);
        const int cell = font.ascent() + font.descent();
        EXPECT_GE(cell, 12);
        EXPECT_EQ(ui::FontLineHeight(face, 9), ui::MulDiv(cell + font.descent(), 96, 72));
        EXPECT_GT(ui::FontLineHeight(face, 14), ui::FontLineHeight(face, 9));
    }
}

TEST(Font, SmoothingFollowsTheFaceName) {
    EXPECT_TRUE(ui::Font(kYaHei, 12, ui::kWeightNormal).subpixel());
    EXPECT_FALSE(ui::Font(kTahoma, 12, ui::kWeightNormal).subpixel());
    // Subpixel smoothing goes by the exact face name; a longer name that merely starts with it
    // does not qualify.
    EXPECT_FALSE(ui::Font(u"微软雅黑 Light", 12, ui::kWeightNormal).subpixel());
}

TEST(Font, PerCharacterAdvanceWidths) {
    ui::Font font(kTahoma, 12, ui::kWeightNormal);
    EXPECT_LT(font.Advance(U'i'), font.Advance(U'W'));
    EXPECT_EQ(font.Advance(U'\n'), 0);
    ui::Font chinese(kYaHei, 12, ui::kWeightNormal);
    EXPECT_GE(chinese.Advance(U'中'), 11);
    EXPECT_LE(chinese.Advance(U'中'), 13);
    // Chinese in a Latin face still has a width: the glyph comes from a face that has it.
    EXPECT_GE(font.Advance(U'中'), 11);
}

// The 12-pixel Tahoma font matches FitText's 9 points, so summed advances give the expected width.
TEST(FitText, FittingTextIsLeftAlone) {
    ui::Font font(kTahoma, 12, ui::kWeightNormal);
    std::u16string text = u"Install";
    int expected = 0;
    for (char16_t c : text)
        expected += font.Advance(c);
    EXPECT_EQ(ui::FitText(text, kTahoma, 9, 1000, u'.'), expected);
    EXPECT_EQ(text, u"Install");
    // A running sum equal to the maximum still fits.
    EXPECT_EQ(ui::FitText(text, kTahoma, 9, expected, u'.'), expected);
    EXPECT_EQ(text, u"Install");
}

// For each maximum, the kept prefix plus three dots must fit, and keeping one more character must
// not.
TEST(FitText, LongTextIsCutWithThreeEllipsisCharacters) {
    ui::Font font(kTahoma, 12, ui::kWeightNormal);
    const std::u16string original = u"Installing the support files";
    const int dots = 3 * font.Advance(u'.');
    for (int maxWidth : {dots + 1, 40, 60, 100}) {
        std::u16string text = original;
        int width = ui::FitText(text, kTahoma, 9, maxWidth, u'.');
        ASSERT_GE(text.size(), 3u);
        ASSERT_EQ(text.substr(text.size() - 3), u"...");
        std::u16string kept = text.substr(0, text.size() - 3);
        EXPECT_EQ(original.substr(0, kept.size()), kept);
        int sum = 0;
        for (char16_t c : kept)
            sum += font.Advance(c);
        EXPECT_EQ(width, sum);
        EXPECT_LE(width + dots, maxWidth);
        // The cut is as late as it can be.
        EXPECT_GT(width + font.Advance(original[kept.size()]) + dots, maxWidth);
    }
    // A maximum of 1 is narrower than the three dots, so nothing of the text is kept and the width
    // returned is 0.
    std::u16string tiny = original;
    EXPECT_EQ(ui::FitText(tiny, kTahoma, 9, 1, u'.'), 0);
    EXPECT_EQ(tiny, u"...");
}

// Rows and columns of a top-down buffer that differ from the untouched fill.
struct Ink {
    std::vector<int> rows;
    std::vector<int> columns;
    int pixels = 0;
    bool coloured = false; // some ink pixel has unequal red, green and blue
};

// A pixel counts as ink when its RGB differs from the fill; alpha is ignored. A pixel whose red,
// green and blue differ marks the ink as coloured.
Ink FindInk(const std::vector<std::uint32_t>& pixels, int w, int h, std::uint32_t fill) {
    Ink ink;
    std::set<int> rows, columns;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = pixels[std::size_t(y) * w + x];
            if ((p & 0xFFFFFF) == (fill & 0xFFFFFF))
                continue;
            rows.insert(y);
            columns.insert(x);
            ++ink.pixels;
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ink.coloured |= r != g || g != b;
        }
    // The sets give sorted, distinct indices, which Bands relies on.
    ink.rows.assign(rows.begin(), rows.end());
    ink.columns.assign(columns.begin(), columns.end());
    return ink;
}

// Bands of consecutive inked rows: one per line of text.
std::vector<std::pair<int, int>> Bands(const std::vector<int>& rows) {
    std::vector<std::pair<int, int>> bands;
    for (int y : rows)
        if (!bands.empty() && bands.back().second + 1 == y)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    return bands;
}

// Black 9-point text with the default background, in Tahoma unless a face is given.
ui::TextJob Job(const std::u16string& text, ui::Rect box, const std::u16string& face = kTahoma) {
    ui::TextJob job;
    job.box = box;
    job.color = 0xFF000000;
    job.fontSize = 9;
    job.face = face;
    job.text = text;
    return job;
}

// Unlike FitText, a line whose width exactly equals the box is broken, so "ABCDABCD" in a box of
// abcd pixels takes three lines. A box narrower than one character still places one character per
// line.
TEST(DrawTextInto, FlowingTextBreaksAtLineFeedsAndTheBoxWidth) {
    const int w = 200, h = 100;
    struct Case {
        const char* what;
        std::u16string text;
        int boxWidth;
        int rowSpacing;
        std::size_t lines;
    };
    ui::Font font(kTahoma, 12, ui::kWeightNormal);
    int abcd = 0;
    for (char16_t c : std::u16string(u"ABCD"))
        abcd += font.Advance(c);
    const Case cases[] = {
        {"one line", u"ABCD", 200, 0, 1},
        {"line feed", u"AB\nCD", 200, 0, 2},
        {"two line feeds", u"A\nB\nC", 200, 4, 3},
        {"box width reached", u"ABCDABCD", abcd + 1, 0, 2},
        {"exactly the width breaks", u"ABCDABCD", abcd, 0, 3},
        {"one character a line", u"WWW", 3, 0, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> pixels(w * h, 0xFFFFFFFFu);
        ui::TextJob job = Job(c.text, {0, 0, c.boxWidth, h});
        job.rowSpacing = c.rowSpacing;
        ASSERT_EQ(ui::DrawTextInto(pixels.data(), w, h, job, false), 1);
        Ink ink = FindInk(pixels, w, h, 0xFFFFFFFFu);
        auto bands = Bands(ink.rows);
        ASSERT_EQ(bands.size(), c.lines) << c.what;
        for (std::size_t i = 1; i < bands.size(); ++i)
            EXPECT_EQ(bands[i].first - bands[i - 1].first, 12 + c.rowSpacing) << c.what;
        // Allows 2 pixels of overhang past the box's right edge.
        EXPECT_LT(ink.columns.back(), c.boxWidth + 2) << c.what; // lines stay in the box
    }
}

// Centred mode draws a single line even when the text holds a line feed. The ink must be centred
// within 3 pixels horizontally and 6 vertically.
TEST(DrawTextInto, CentredTextIsOneCentredLine) {
    const int w = 120, h = 40;
    std::vector<std::uint32_t> pixels(w * h, 0xFFFFFFFFu);
    ASSERT_EQ(ui::DrawTextInto(pixels.data(), w, h, Job(u"AB\nCD", {0, 0, w, h}), true), 1);
    Ink ink = FindInk(pixels, w, h, 0xFFFFFFFFu);
    ASSERT_EQ(Bands(ink.rows).size(), 1u);
    const int left = ink.columns.front(), right = w - 1 - ink.columns.back();
    EXPECT_LE(std::abs(left - right), 3);
    const int top = ink.rows.front(), bottom = h - 1 - ink.rows.back();
    EXPECT_LE(std::abs(top - bottom), 6);
}

// Text over the transparent right half leaves alpha at 0 there, while the opaque left half still
// receives visible ink.
TEST(DrawTextInto, BackgroundZeroKeepsTransparentPixelsTransparent) {
    const int w = 80, h = 20;
    std::vector<std::uint32_t> pixels(w * h, 0x00FFFFFFu);
    for (int x = 0; x < w / 2; ++x)
        for (int y = 0; y < h; ++y)
            pixels[y * w + x] = 0xFFFFFFFFu; // left half opaque
    ASSERT_EQ(ui::DrawTextInto(pixels.data(), w, h, Job(u"WWWWWWWWWW", {0, 0, w, h}), false), 1);
    int opaqueInk = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = pixels[y * w + x];
            EXPECT_EQ(p >> 24, x < w / 2 ? 0xFFu : 0u);
            opaqueInk += (x < w / 2 && (p & 0xFFFFFF) != 0xFFFFFF) ? 1 : 0;
        }
    EXPECT_GT(opaqueInk, 10);
}

// The box's right and bottom edges are exclusive: pixels with x from 10 to 69 and y from 2 to 17
// become opaque, and everything else keeps alpha 0.
TEST(DrawTextInto, BackgroundColourMakesTheBoxOpaque) {
    const int w = 80, h = 20;
    std::vector<std::uint32_t> pixels(w * h, 0);
    ui::TextJob job = Job(u"Wi", {10, 2, 70, 18});
    job.color = 0xFFFFFFFF;
    job.background = 0xFF000000;
    ASSERT_EQ(ui::DrawTextInto(pixels.data(), w, h, job, true), 1);
    int glyphs = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = pixels[y * w + x];
            bool inside = x >= 10 && x < 70 && y >= 2 && y < 18;
            EXPECT_EQ(p >> 24, inside ? 0xFFu : 0u);
            glyphs += (p & 0xFFFFFF) != 0 ? 1 : 0;
        }
    EXPECT_GT(glyphs, 5);
}

// Coloured ink shows subpixel smoothing, while grey-only ink shows grey smoothing. Bold adds ink,
// and style 1 changes nothing.
TEST(DrawTextInto, SmoothingBoldAndClipping) {
    const int w = 160, h = 24;
    auto draw = [&](const std::u16string& face, int style, ui::Rect box) {
        std::vector<std::uint32_t> pixels(w * h, 0xFFFFFFFFu);
        ui::TextJob job = Job(u"安装助手 Setup", box, face);
        job.style = style;
        EXPECT_EQ(ui::DrawTextInto(pixels.data(), w, h, job, false), 1);
        return FindInk(pixels, w, h, 0xFFFFFFFFu);
    };
    Ink yahei = draw(kYaHei, 0, {0, 0, w, h});
    Ink tahoma = draw(kTahoma, 0, {0, 0, w, h});
    EXPECT_TRUE(yahei.coloured);   // subpixel smoothing
    EXPECT_FALSE(tahoma.coloured); // grey smoothing
    EXPECT_GT(draw(kYaHei, ui::kFontStyleBold, {0, 0, w, h}).pixels, yahei.pixels);
    EXPECT_EQ(draw(kYaHei, 1, {0, 0, w, h}).pixels, yahei.pixels); // only bit 2 counts
    // A box reaching past the destination is clipped, not written outside it.
    Ink clipped = draw(kYaHei, 0, {-20, -4, w + 30, h + 30});
    EXPECT_GT(clipped.pixels, 0);
}

// Empty text returns 1 and leaves the buffer untouched even with a background set; a zero-width
// box returns 0.
TEST(DrawTextInto, EmptyTextAndEmptyBox) {
    std::vector<std::uint32_t> pixels(16, 0x12345678u);
    ui::TextJob job = Job(u"", {0, 0, 4, 4});
    job.background = 0xFF000000;
    EXPECT_EQ(ui::DrawTextInto(pixels.data(), 4, 4, job, false), 1);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(16, 0x12345678u));
    EXPECT_EQ(ui::DrawTextInto(pixels.data(), 4, 4, Job(u"A", {2, 2, 2, 4}), false), 0);
}

// The default face is process-wide, so the test restores it for the tests that follow.
TEST(DefaultFontFace, SetOnceReadEverywhere) {
    const std::u16string before = ui::DefaultFontFace();
    ui::SetDefaultFontFace(u"Tahoma");
    EXPECT_EQ(ui::DefaultFontFace(), u"Tahoma");
    ui::SetDefaultFontFace(before);
}

} // namespace
