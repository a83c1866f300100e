// The builders' edge cases, and skin geometry that must never read or write past a buffer.
#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "platform/MessageQueue.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "tests/ui/TestSkin.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/builders/LayoutKeys.h"

namespace {

using uitest::Solid;

// Converts the UTF-8 literals used to build layouts into the UTF-16 strings that the layout text,
// the builders and the label getters work with.
std::u16string U(const std::string& s) {
    return platform::Utf8ToUtf16(s);
}

// Builds one control section `id` of `section` keys in a 200 x 60 frame with an opaque
// background, through `build`. The frame stays until the fixture ends.
class BuilderTest : public ::testing::Test {
protected:
    // Destroys a frame only when Make created one; tests that build their own frames destroy them
    // themselves, since window_ never learns of those.
    void TearDown() override {
        if (window_)
            ui::DestroyFrame(window_);
    }

    // The layout's [Frame] section is followed by "[5]" and `section` pasted verbatim, so a string
    // that contains further "[N]" headers adds more controls to the same file. `build` runs inside
    // CreateFrameWindow's init callback. Its result is captured by reference and returned
    // afterwards, so Make returns null if the callback never ran.
    template <class Build> auto Make(const std::string& section, Build build) {
        skin_.AddImage("back.png", Solid(200, 60, 0xFF808080u));
        skin_.AddLayout("f.dat", U("[Frame]\r\nWidth=200\r\nHeight=60\r\nimage=" + skin_.folder() +
                                   "/back.png\r\n[5]\r\n" + section + "\r\n"));
        skin_.Install();
        // The variable takes whatever pointer type `build` returns, so callers get a SkinButton*,
        // SkinStatic* and so on without a cast; the call inside decltype is never evaluated.
        decltype(build(nullptr, std::u16string())) made = nullptr;
        window_ = ui::CreateFrameWindow(
            0, skin_.Path("f.dat"), skin_.Recorder(),
            [&](ui::SkinFrame* frame) { made = build(frame, skin_.Path("f.dat")); }, -1, -1, 0, 0);
        return made;
    }

    // Stores the image in the skin folder and returns the full path, ready to paste after an
    // image=, backimage= or similar key.
    std::string Image(const std::string& name, const ui::Image& image) {
        skin_.AddImage(name, image);
        return skin_.folder() + "/" + name;
    }

    uitest::TestSkin skin_;
    platform::HWND window_ = 0;
};

// Only the low 24 bits are compared, so alpha is ignored; for example, pixel 0x80FFFFFF matches
// rgb 0xFFFFFFFF.
bool HasRgb(const ui::Image& image, std::uint32_t rgb) {
    for (std::uint32_t p : image.pixels)
        if ((p & 0xFFFFFFu) == (rgb & 0xFFFFFFu))
            return true;
    return false;
}

// First row holding a pixel that differs from `plain`, or -1.
int FirstInkRow(const ui::Image& image, std::uint32_t plain) {
    // Rows are scanned from the top, so the first hit is the topmost row that holds any pixel
    // unlike `plain`.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[y * image.width + x] != plain)
                return y;
    return -1;
}

// Each pixel encodes its face index in red, its column within the face in green and its row in
// blue, so any scaled or shifted pixel shows up as a wrong value. With faceW 128, pixel x=130, y=5
// is 0xFF010205.
ui::Image FourFaces(int faceW, int h) {
    ui::Image strip = ui::MakeImage(faceW * 4, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < strip.width; ++x)
            strip.pixels[y * strip.width + x] =
                0xFF000000u | std::uint32_t(x / faceW) << 16 | std::uint32_t(x % faceW) << 8 | y;
    return strip;
}

// The 512 x 42 strip with state_cnt=4 and a 128 x 42 control must yield four faces identical to
// CutFace's slices, i.e. cut but never resized.
TEST_F(BuilderTest, TextButtonStripOfFourFacesKeepsEachFaceUnscaled) {
    const ui::Image strip = FourFaces(128, 42);
    const std::string image = Image("strip.png", strip);
    auto* button = Make(
        "x=1\r\ny=1\r\nw=128\r\nh=42\r\nstate_cnt=4\r\nimage=" + image,
        [](ui::SkinFrame* f, const std::u16string& p) { return ui::CreateTextButton(f, p, 5); });
    ASSERT_NE(button, nullptr);
    for (int i = 0; i < 4; ++i) {
        const ui::Image& face = button->stateImage(i);
        ASSERT_EQ(face.width, 128);
        ASSERT_EQ(face.height, 42);
        EXPECT_EQ(face.pixels, ui::CutFace(strip, 4, i).pixels) << "face " << i;
    }
}

// Each case needs its own skin and frame, because the fixture holds only one. With no FontColor,
// faces 0 to 2 use 0xFF323232. Without FontColor_3, face 3 uses 0xFFA2A2A2. FontColor_1 overrides
// face 1 only, so face 2 keeps the base colour.
TEST_F(BuilderTest, TextButtonColoursByState) {
    struct Case {
        const char* what;
        std::string keys;
        std::uint32_t expected[4];
    };
    const Case cases[] = {
        {"white text, no FontColor_3",
         "FontColor=0xFFFFFFFF",
         {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFA2A2A2u}},
        {"no FontColor", "", {0xFF323232u, 0xFF323232u, 0xFF323232u, 0xFFA2A2A2u}},
        {"own colour of state 1 and 3",
         "FontColor=0xFF0000FF\r\nFontColor_1=0xFFFF0000\r\nFontColor_3=0xFF00FF00",
         {0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u}},
    };
    for (const auto& c : cases) {
        uitest::TestSkin skin;
        skin.AddImage("back.png", Solid(200, 60, 0xFF808080u));
        skin.AddImage("s.png", Solid(40 * 4, 30, 0xFF102030u));
        skin.AddLayout("f.dat", U("[Frame]\r\nWidth=200\r\nHeight=60\r\nimage=" + skin.folder() +
                                  "/back.png\r\n[5]\r\nw=100\r\nh=30\r\nstate_cnt=4\r\nimage=" +
                                  skin.folder() + "/s.png\r\nFontSize=16\r\nFontStyle=2\r\n" +
                                  c.keys + "\r\n"));
        skin.Install();
        ui::SkinButton* button = nullptr;
        platform::HWND window = ui::CreateFrameWindow(
            0, skin.Path("f.dat"), skin.Recorder(),
            [&](ui::SkinFrame* f) {
                button = ui::CreateTextButton(f, skin.Path("f.dat"), 5, u"MW");
            },
            -1, -1, 0, 0);
        ASSERT_NE(button, nullptr) << c.what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(HasRgb(button->stateImage(i), c.expected[i])) << c.what << " face " << i;
            for (int j = 0; j < 4; ++j) {
                // Absence is checked only for colours that differ from this face's own, since
                // several faces may legitimately share one colour.
                if (c.expected[j] != c.expected[i]) {
                    EXPECT_FALSE(HasRgb(button->stateImage(i), c.expected[j]))
                        << c.what << " face " << i << " colour of " << j;
                }
            }
        }
        // Destroyed here rather than in TearDown, because this frame was never stored in window_.
        ui::DestroyFrame(window);
    }
}

// text_abs with text_x and text_y fixes where "Go" is drawn. Face 2, the pressed face, must start
// its ink exactly two rows below face 0.
TEST_F(BuilderTest, PressedTextSitsTwoPixelsLower) {
    const std::string image = Image("s.png", Solid(60 * 4, 30, 0xFF102030u));
    auto* button = Make(
        "w=60\r\nh=30\r\nstate_cnt=4\r\ntext_abs=1\r\ntext_x=4\r\ntext_y=4\r\nFontSize=12\r\n"
        "FontColor=0xFFFFFFFF\r\ntext=Go\r\nimage=" +
            image,
        [](ui::SkinFrame* f, const std::u16string& p) { return ui::CreateTextButton(f, p, 5); });
    ASSERT_NE(button, nullptr);
    const int normal = FirstInkRow(button->stateImage(0), 0xFF102030u);
    ASSERT_GE(normal, 0);
    EXPECT_EQ(FirstInkRow(button->stateImage(2), 0xFF102030u), normal + 2);
}

// With no w or h keys, the size comes from the image: 124 / 4 = 31 wide and the full 20 high. The
// x key becomes rect().left.
TEST_F(BuilderTest, ImageButtonStripOf124PixelsWithFourStatesIs31Wide) {
    const std::string image = Image("b.png", FourFaces(31, 20));
    auto* button = Make(
        "x=3\r\ny=4\r\nstate_cnt=4\r\nimage=" + image,
        [](ui::SkinFrame* f, const std::u16string& p) { return ui::CreateImageButton(f, p, 5); });
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->width(), 31);
    EXPECT_EQ(button->height(), 20);
    EXPECT_EQ(button->rect().left, 3);
}

// The 16-wide mark image yields an 8-wide mark in both states checked. The mark sits at the left,
// centred in the 20-high control at rows (20 - 8) / 2 = 6 to 13. With no text, every other pixel
// of the 40 x 20 face must stay 0, fully transparent.
TEST_F(BuilderTest, CheckBoxWithoutTextIsTransparentApartFromTheMark) {
    const std::string image = Image("m.png", Solid(16, 8, 0xFF00FF00u));
    auto* box =
        Make("x=2\r\ny=2\r\nw=40\r\nh=20\r\nimage=" + image,
             [](ui::SkinFrame* f, const std::u16string& p) { return ui::CreateCheckBox(f, p, 5); });
    ASSERT_NE(box, nullptr);
    for (int state : {0, 4}) {
        const ui::Image& face = box->stateImage(state);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool mark = x < 8 && y >= 6 && y < 14; // centred vertically
                EXPECT_EQ(face.pixels[y * 40 + x], mark ? 0xFF00FF00u : 0u)
                    << state << " (" << x << ", " << y << ")";
            }
    }
}

// Face 3 exists with or without keys. Face 1 exists only when SelectColor is given, and then its
// first pixel is that colour.
TEST_F(BuilderTest, MenuRowWithoutSelectColorHasNoSelectedImage) {
    const struct {
        std::string keys;
        bool selected;
    } cases[] = {{"", false}, {"SelectColor=0xFF3366CC", true}};
    for (const auto& c : cases) {
        uitest::TestSkin skin;
        skin.AddImage("back.png", Solid(200, 60, 0xFF808080u));
        skin.AddLayout("f.dat", U("[Frame]\r\nWidth=200\r\nHeight=60\r\nimage=" + skin.folder() +
                                  "/back.png\r\n[5]\r\nx=0\r\ny=0\r\nw=80\r\nh=20\r\ntext=Row\r\n" +
                                  c.keys + "\r\n"));
        skin.Install();
        ui::SkinButton* row = nullptr;
        platform::HWND window = ui::CreateFrameWindow(
            0, skin.Path("f.dat"), skin.Recorder(),
            [&](ui::SkinFrame* f) { row = ui::CreateMenuItem(f, skin.Path("f.dat"), 5, -1, -1); },
            -1, -1, 0, 0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->HasStateImage(1), c.selected);
        EXPECT_TRUE(row->HasStateImage(3));
        if (c.selected) {
            EXPECT_EQ(row->stateImage(1).pixels[0], 0xFF3366CCu);
        }
        ui::DestroyFrame(window);
    }
}

// Only the first '#' becomes '\n'; the later one stays literal, so "one#two#three" reads
// "one\ntwo#three".
TEST_F(BuilderTest, LabelTurnsOnlyTheFirstHashIntoALineBreak) {
    auto* label =
        Make("x=0\r\ny=0\r\nw=100\r\nh=40\r\ntext=one#two#three",
             [](ui::SkinFrame* f, const std::u16string& p) { return ui::CreateLabel(f, p, 5); });
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->text().has_value());
    EXPECT_EQ(*label->text(), u"one\ntwo#three");
}

// Geometry from the skin that would read or write outside a buffer.
TEST_F(BuilderTest, SkinGeometryNeverReachesPastABuffer) {
    // The image sizes are chosen against the sections below. The 30-high mark exceeds its 10-high
    // box, and the 3-wide strip gives less than one pixel per face when split four ways. The
    // 100-wide back is shorter than real_len 160, and the 50-high bar image is taller than its
    // track.
    const std::string mark = Image("mark.png", Solid(16, 30, 0xFF00FF00u));
    const std::string narrow = Image("narrow.png", Solid(3, 10, 0xFF00FF00u));
    const std::string back40 = Image("back40.png", Solid(40, 8, 0xFF000000u));
    const std::string back100 = Image("back100.png", Solid(100, 8, 0xFF000000u));
    const std::string tall = Image("tall.png", Solid(10, 50, 0xFFFFFFFFu));
    const std::string icons = Image("icons.png", Solid(12, 6, 0xFF0000FFu));
    // The leading keys belong to section [5], whose header Make writes; sections [6] to [12]
    // follow, one control each.
    const std::string sections =
        // a mark taller than its control
        "w=40\r\nh=10\r\nimage=" + mark + "\r\n" + "[6]\r\nstate_cnt=4\r\nimage=" + narrow +
        "\r\n" +                                                           // image button
        "[7]\r\nw=20\r\nh=10\r\nstate_cnt=4\r\nimage=" + narrow + "\r\n" + // text button
        "[8]\r\nbackimage=" + back40 + "\r\n" +                            // track < cap
        "[9]\r\nreal_len=160\r\nbackimage=" + back100 + "\r\n" +           // too long
        "[10]\r\nx=0\r\ny=50\r\nbackimage=" + back100 + "\r\nbarimage=" + tall + "\r\n" +
        "[11]\r\nw=30\r\nh=10\r\nflage_img=" + icons + "\r\nflage_state=0\r\ntext=x\r\n" +
        "[12]\r\nw=40\r\nh=10\r\nText=abc\r\n";
    // The lambda returns nullptr, so Make's result is unused, and every builder's result is read
    // from this struct instead.
    struct Made {
        ui::SkinControl* box = nullptr;
        ui::SkinControl* imageButton = nullptr;
        ui::SkinControl* textButton = nullptr;
        ui::SkinControl* shortTrack = nullptr;
        ui::SkinControl* longTrack = nullptr;
        ui::SkinProgressBar* tallStrip = nullptr;
        ui::SkinControl* menu = nullptr;
        ui::SkinControl* link = nullptr;
    };
    Made made;
    Make(sections, [&made](ui::SkinFrame* f, const std::u16string& p) -> ui::SkinControl* {
        made.box = ui::CreateCheckBox(f, p, 5);
        made.imageButton = ui::CreateImageButton(f, p, 6);
        made.textButton = ui::CreateTextButton(f, p, 7);
        made.shortTrack = ui::CreateProgressBar(f, p, 8);
        made.longTrack = ui::CreateProgressBar(f, p, 9);
        made.tallStrip = ui::CreateProgressBar(f, p, 10);
        made.menu = ui::CreateMenuItem(f, p, 11, 0, 20);
        // Partly outside the frame on the right: the background under it is copied clipped.
        made.link = ui::CreateLinkLabel(f, p, 12, 180, 0);
        return nullptr;
    });
    // The frame must exist even though five of the builders below refuse their sections; a refused
    // control does not fail the frame.
    ASSERT_NE(window_, 0u);
    EXPECT_EQ(made.box, nullptr);
    EXPECT_EQ(made.imageButton, nullptr);
    EXPECT_EQ(made.textButton, nullptr);
    EXPECT_EQ(made.shortTrack, nullptr);
    EXPECT_EQ(made.longTrack, nullptr);
    ASSERT_NE(made.tallStrip, nullptr);
    // A full bar plus ten kProgressTimer ticks makes the gliding strip paint before the pixels
    // under the bar are checked.
    made.tallStrip->SetPosition(100);
    for (int i = 0; i < 10; ++i)
        platform::SendMessage(window_, platform::WM_TIMER, ui::kProgressTimer, 0);
    // The strip is cut at the bar's lower edge (the bar covers rows 50 to 57).
    EXPECT_EQ(uitest::BackPixel(window_, 10, 57), 0xFFFFFFFFu);
    // Row 58 lies below the bar, so it shows the frame's grey background rather than the 50-high
    // white image.
    EXPECT_EQ(uitest::BackPixel(window_, 10, 58), 0xFF808080u);
    ASSERT_NE(made.menu, nullptr);
    // flage_state 0 reads as one face: the whole strip at flage_x 1 (below 2 reads as 1).
    EXPECT_EQ(made.menu->stateImage(0).pixels[0], 0xFF808080u);
    // Columns 1 to 12 hold the 12-wide icon strip, and column 0 keeps the background.
    EXPECT_EQ(made.menu->stateImage(0).pixels[1], 0xFF0000FFu);
    EXPECT_EQ(made.menu->stateImage(0).pixels[12], 0xFF0000FFu);
    ASSERT_NE(made.link, nullptr);
    const ui::Image& face = made.link->stateImage(0);
    EXPECT_EQ(face.pixels[19], 0xFF808080u); // column 199 of the frame
    EXPECT_EQ(face.pixels[20], 0u);          // column 200 lies outside: left transparent
}

TEST_F(BuilderTest, FontNameLongerThanItsLimitIsCut) {
    // The variable is set only around the build and cleared before any assertion. The environment
    // is process-wide, and an early ASSERT return would otherwise leave it set for later tests.
    platform::SetEnvironmentVariable("VIGIL_OS_MAJOR", std::string("5"));
    const std::string longName(40, 'F');
    auto* label =
        Make("w=10\r\nh=10\r\nFontName=" + longName + "\r\ntext=a",
             [](ui::SkinFrame* f, const std::u16string& p) { return ui::CreateLabel(f, p, 5); });
    platform::SetEnvironmentVariable("VIGIL_OS_MAJOR", std::nullopt);
    ASSERT_NE(label, nullptr);
    // A 40-character name must come back as its first 31 characters.
    EXPECT_EQ(label->fontName(), U(longName.substr(0, 31)));
}

} // namespace
