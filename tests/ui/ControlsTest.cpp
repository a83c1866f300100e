// Buttons, check boxes, radio buttons, progress bars and labels in a frame on the headless
// display.
#include <gtest/gtest.h>

#include "platform/Automation.h"
#include "platform/MessageQueue.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "tests/ui/TestSkin.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/controls/ControlFactory.h"

namespace {

using platform::HWND;
using uitest::Solid;

// The frame's screen position, written as its left/top keys; MoveTo adds it so frame-relative
// coordinates land on the frame.
constexpr int kLeft = 200, kTop = 100;

std::u16string U(const std::string& s) {
    return platform::Utf8ToUtf16(s);
}

// A 60 x 40 opaque grey frame holding what `init` makes from `controls`.
HWND MakeFrame(uitest::TestSkin& skin, const std::string& controls,
               std::function<void(ui::SkinFrame*, const std::u16string&)> init) {
    skin.AddImage("back.png", Solid(60, 40, 0xFF808080u));
    skin.AddLayout("f.dat", U("[Frame]\r\nWidth=60\r\nHeight=40\r\nleft=" + std::to_string(kLeft) +
                              "\r\ntop=" + std::to_string(kTop) + "\r\nimage=" + skin.folder() +
                              "/back.png\r\n" + controls));
    skin.Install();
    const std::u16string path = skin.Path("f.dat");
    HWND window = ui::CreateFrameWindow(
        0, path, skin.Recorder(), [&](ui::SkinFrame* frame) { init(frame, path); }, -1, -1, 0, 0);
    // Handles the messages queued while the frame was created, so the first pixel checks see the
    // painted initial state.
    platform::DispatchPending();
    return window;
}

void MoveTo(int x, int y) {
    // Pending messages are dispatched after each injection, so hover and press states are applied
    // before the caller checks pixels.
    platform::InjectPointerMove({kLeft + x, kTop + y});
    platform::DispatchPending();
}

void Button(bool down) {
    platform::InjectButton(platform::MouseButton::Left, down);
    platform::DispatchPending();
}

// Counts the recorded WM_COMMAND messages whose low word is `id` and high word kNotifyClick; each
// bool adds 0 or 1.
int Clicks(const uitest::TestSkin& skin, int id) {
    int n = 0;
    for (const auto& m : skin.Seen(platform::WM_COMMAND))
        n += platform::LOWORD(m.wParam) == std::uint32_t(id) &&
             platform::HIWORD(m.wParam) == std::uint32_t(ui::kNotifyClick);
    return n;
}

// Four distinct opaque colours, one per 10-column face of the strip built in the first test.
const std::uint32_t kFaces[4] = {0xFF110000u, 0xFF220000u, 0xFF330000u, 0xFF440000u};

// The strip is 40 wide with state_cnt=4, so faces are 10 x 10 and the button covers frame columns
// 10 to 19. Hover shows face 1, pressing shows face 2, and releasing returns to face 1 with one
// click. A disabled button shows face 3 even under the mouse, and its clicks post nothing, so the
// count stays 1.
TEST(SkinButton, FacesFollowTheStateAndDisabledShowsFaceThreeUnderTheMouse) {
    uitest::TestSkin skin;
    ui::Image strip = ui::MakeImage(40, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            strip.pixels[y * 40 + x] = kFaces[x / 10];
    skin.AddImage("b.png", strip);
    ui::SkinButton* button = nullptr;
    HWND window = MakeFrame(
        skin, "[5]\r\nx=10\r\ny=10\r\nstate_cnt=4\r\nimage=" + skin.folder() + "/b.png\r\n",
        [&](ui::SkinFrame* frame, const std::u16string& path) {
            button = ui::CreateImageButton(frame, path, 5);
        });
    ASSERT_NE(button, nullptr);
    auto shown = [&] { return uitest::BackPixel(window, 15, 15); };
    EXPECT_EQ(shown(), kFaces[0]);
    MoveTo(15, 15);
    EXPECT_EQ(shown(), kFaces[1]);
    Button(true);
    EXPECT_EQ(shown(), kFaces[2]);
    Button(false);
    EXPECT_EQ(shown(), kFaces[1]);
    EXPECT_EQ(Clicks(skin, 5), 1);
    ui::FrameOf(window)->EnableChild(5, false);
    EXPECT_EQ(shown(), kFaces[3]);
    MoveTo(16, 15);
    Button(true);
    Button(false);
    EXPECT_EQ(shown(), kFaces[3]);
    EXPECT_EQ(Clicks(skin, 5), 1);
    ui::FrameOf(window)->EnableChild(5, true);
    // After re-enabling, the shown face must match whatever state the button now reports; (50, 35)
    // then lies outside it and gives face 0.
    EXPECT_EQ(shown(), kFaces[button->state()]);
    MoveTo(50, 35);
    EXPECT_EQ(shown(), kFaces[0]);
    ui::DestroyFrame(window);
}

// The left 8 columns of the marks image are blue and the right 8 green. Each click toggles the box
// and posts exactly one command: first checked, showing green, then unchecked, showing blue.
TEST(SkinButton, CheckBoxClicksToggleAndPostOneCommandEach) {
    uitest::TestSkin skin;
    ui::Image marks = ui::MakeImage(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            marks.pixels[y * 16 + x] = x < 8 ? 0xFF0000FFu : 0xFF00FF00u;
    skin.AddImage("m.png", marks);
    ui::SkinButton* box = nullptr;
    HWND window = MakeFrame(
        skin, "[6]\r\nx=4\r\ny=4\r\nw=30\r\nh=10\r\nimage=" + skin.folder() + "/m.png\r\n",
        [&](ui::SkinFrame* frame, const std::u16string& path) {
            box = ui::CreateCheckBox(frame, path, 6);
        });
    ASSERT_NE(box, nullptr);
    const std::pair<bool, std::uint32_t> after[] = {{true, 0xFF00FF00u}, {false, 0xFF0000FFu}};
    int clicks = 0;
    for (const auto& [checked, mark] : after) {
        MoveTo(6, 6);
        Button(true);
        Button(false);
        EXPECT_EQ(Clicks(skin, 6), ++clicks);
        EXPECT_EQ(box->IsChecked(), checked);
        EXPECT_EQ(uitest::BackPixel(window, 6, 6), mark);
    }
    ui::DestroyFrame(window);
}

TEST(SkinButton, RadioGroupKeepsOneCheckedAndForgetsADestroyedFrame) {
    uitest::TestSkin skin;
    constexpr int kGroup = 4242;
    ui::SkinButton* radios[3] = {};
    // Three radios of group kGroup are made directly through CreateControl, each 10 x 10 at x = 2,
    // 17 and 32, so the point (20, 5) lies in the second.
    HWND window = MakeFrame(skin, "", [&](ui::SkinFrame* frame, const std::u16string&) {
        for (int i = 0; i < 3; ++i)
            radios[i] = static_cast<ui::SkinButton*>(
                ui::CreateControl(90 + i, kGroup, ui::kControlButton, ui::kButtonRadio | 0xA00, 0,
                                  2 + 15 * i, 2, 12 + 15 * i, 12, frame));
    });
    EXPECT_EQ(ui::SkinButton::RadioGroupSize(kGroup), 3);
    EXPECT_TRUE(radios[0]->IsChecked()); // the first of a group starts checked
    EXPECT_FALSE(radios[1]->IsChecked());
    MoveTo(20, 5);
    Button(true);
    Button(false);
    EXPECT_FALSE(radios[0]->IsChecked());
    EXPECT_TRUE(radios[1]->IsChecked());
    EXPECT_EQ(radios[1]->state(), ui::kButtonChecked);
    EXPECT_EQ(Clicks(skin, 91), 1);
    // Checking one radio programmatically unchecks the one checked before, just as a click does.
    radios[2]->SetChecked(true);
    EXPECT_FALSE(radios[1]->IsChecked());
    ui::DestroyFrame(window);
    // Destroying the frame removes its radios from the group's registry.
    EXPECT_EQ(ui::SkinButton::RadioGroupSize(kGroup), 0);
}

TEST(SkinProgressBar, PositionRulesAndTheGlidingStrip) {
    uitest::TestSkin skin;
    ui::Image back = Solid(100, 6, 0xFF000010u);
    ui::Image over = Solid(100, 6, 0xFF0000F0u);
    ui::Image strip = Solid(10, 6, 0xFFFFFFFFu);
    skin.AddImage("back.png", back);
    skin.AddImage("over.png", over);
    skin.AddImage("strip.png", strip);
    const std::string f = skin.folder() + "/";
    // Built on its own, so the test drives the timer itself.
    ui::SkinProgressBar* bar = nullptr;
    // The bar layouts are separate files, written and installed inside init so they exist before
    // the builder reads them; the frame itself has no controls.
    HWND window = MakeFrame(skin, "", [&](ui::SkinFrame* frame, const std::u16string&) {
        skin.AddLayout("bar.dat", U("[9]\r\nx=0\r\ny=0\r\nreal_len=60\r\nbackimage=" + f +
                                    "back.png\r\noverimage=" + f + "over.png\r\n"));
        skin.AddLayout("bar2.dat", U("[9]\r\nx=0\r\ny=20\r\nreal_len=60\r\nbackimage=" + f +
                                     "back.png\r\nbarimage=" + f + "strip.png\r\n"));
        skin.Install();
        bar = ui::CreateProgressBar(frame, skin.Path("bar.dat"), 9);
    });
    ASSERT_NE(bar, nullptr);
    // Counts consecutive over-image pixels from column 0 along row 2, i.e. the filled length out
    // of 60.
    auto filled = [&] {
        int n = 0;
        while (n < 60 && uitest::BackPixel(window, n, 2) == 0xFF0000F0u)
            ++n;
        return n;
    };
    struct Case {
        int position;
        int previous;
        int filled;
    };
    // SetPosition returns the previous position, and the fill is position * 60 / 100, e.g. 80
    // gives 48. 150 is stored as 100, since the next previous value is 100. -5 changes nothing:
    // the position stays 100 for the next case.
    const Case cases[] = {{80, 0, 48},  {80, 80, 48},  {0, 80, 0},
                          {150, 0, 60}, {-5, 100, 60}, {50, 100, 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(bar->SetPosition(c.position), c.previous) << c.position;
        EXPECT_EQ(filled(), c.filled) << c.position;
    }

    // The strip: enters at column 6 from its right end, 2 pixels per tick, never past the fill.
    ui::SkinProgressBar* glide =
        ui::CreateProgressBar(ui::FrameOf(window), skin.Path("bar2.dat"), 9);
    ASSERT_NE(glide, nullptr);
    glide->SetPosition(50); // fill up to column 30
    auto white = [&](int x) { return uitest::BackPixel(window, x, 22) == 0xFFFFFFFFu; };
    auto tick = [&] {
        platform::SendMessage(ui::FrameOf(window)->GetWindowHandle(), platform::WM_TIMER,
                              ui::kProgressTimer, 0);
    };
    EXPECT_FALSE(white(6));
    tick(); // offset 2: columns 6 and 7
    EXPECT_TRUE(white(6) && white(7));
    EXPECT_FALSE(white(8));
    for (int i = 0; i < 10; ++i)
        tick(); // offset 22: whole strip at 12..21
    EXPECT_EQ(glide->stripOffset(), 22);
    EXPECT_FALSE(white(11));
    EXPECT_TRUE(white(12) && white(21));
    EXPECT_FALSE(white(22));
    for (int i = 0; i < 5; ++i)
        tick(); // offset 32: strip at 22..31, cut at the fill's end (30)
    EXPECT_TRUE(white(29));
    EXPECT_FALSE(white(30));
    for (int i = 0; i < 4; ++i)
        tick(); // offset 40 reaches width + fill: back to 0
    EXPECT_EQ(glide->stripOffset(), 0);
    glide->SetPosition(0);
    const int before = glide->stripOffset();
    tick();
    EXPECT_EQ(glide->stripOffset(), before); // an empty bar's strip stands still
    ui::DestroyFrame(window);
}

// A 20-pixel "H" with text offset 0 is compared with the same text after SetTextOffset(0, 1) and
// SetText again. The first non-grey row must rise by exactly 5.
TEST(SkinStatic, TextStartsSixPixelsDownWhenItsOffsetIsZero) {
    uitest::TestSkin skin;
    ui::SkinStatic* label = nullptr;
    HWND window = MakeFrame(
        skin,
        "[7]\r\nx=0\r\ny=0\r\nw=60\r\nh=40\r\nFontSize=20\r\nFontColor=0xFF000000\r\ntext=H\r\n",
        [&](ui::SkinFrame* frame, const std::u16string& path) {
            label = ui::CreateLabel(frame, path, 7);
        });
    ASSERT_NE(label, nullptr);
    auto firstInkRow = [&] {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (uitest::BackPixel(window, x, y) != 0xFF808080u)
                    return y;
        return -1;
    };
    const int atZero = firstInkRow();
    label->SetTextOffset(0, 1);
    label->SetText(u"H");
    const int atOne = firstInkRow();
    EXPECT_GT(atZero, 6);
    EXPECT_EQ(atZero - atOne, 5); // offset 0 places the box top at 6, offset 1 at 1
    ui::DestroyFrame(window);
}

} // namespace
