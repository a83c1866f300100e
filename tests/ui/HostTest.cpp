// The frame on the headless display: composition, redraw, input routing, region, timers, show
// and hide, the modal loop and destruction. Expected pixels are worked out in the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/Automation.h"
#include "platform/MessageQueue.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "tests/support/TempDir.h"
#include "tests/ui/TestSkin.h"
#include "ui/builders/ControlBuilders.h"
#include "ui/controls/ControlFactory.h"
#include "ui/host/SkinFrame.h"
#include "ui/image/DecodePng.h"

namespace {

using platform::HWND;
using uitest::ExpectedBlend;
using uitest::Solid;

// Every test frame is kW x kH at screen (kLeft, kTop); back-buffer reads use frame coordinates,
// while injected pointer positions add kLeft and kTop.
constexpr int kLeft = 100, kTop = 50, kW = 40, kH = 30;

std::u16string U(const std::string& s) {
    return platform::Utf8ToUtf16(s);
}

// A [Frame] section of kW x kH at (kLeft, kTop) with `extra` keys, then the control sections.
std::u16string Layout(const uitest::TestSkin& skin, const std::string& extra,
                      const std::string& controls) {
    // The `extra` keys go after the background image key and before the blank line that separates
    // the [Frame] section from the control sections.
    return U("[Frame]\r\nWidth=" + std::to_string(kW) + "\r\nHeight=" + std::to_string(kH) +
             "\r\nleft=" + std::to_string(kLeft) + "\r\ntop=" + std::to_string(kTop) +
             "\r\nimage=" + skin.folder() + "/back.png\r\n" + extra + "\r\n" + controls);
}

// One control section named by its id; `more` adds keys such as state_cnt or layout_style.
std::string Picture(int id, int x, int y, const std::string& image, const std::string& more = "") {
    return "[" + std::to_string(id) + "]\r\nx=" + std::to_string(x) + "\r\ny=" + std::to_string(y) +
           "\r\nimage=" + image + "\r\n" + more + "\r\n";
}

// The background of every test frame: two colour bands.
ui::Image Background() {
    // With kW = 40, columns 0..19 stay 0xFF336699 and columns 20..39 become 0xFFCCCCCC, so the
    // region under a control can cross both bands.
    ui::Image back = Solid(kW, kH, 0xFF336699u);
    for (int y = 0; y < kH; ++y)
        for (int x = kW / 2; x < kW; ++x)
            back.pixels[y * kW + x] = 0xFFCCCCCCu;
    return back;
}

// Expected frame: the background with pictures blended in creation order.
struct Expected {
    // Starts from the same background the frame loads, so blending pictures in the order the
    // controls were created reproduces the frame's composition.
    ui::Image image = Background();
    // Pixels that fall outside the kW x kH frame are skipped, mirroring the clipping of controls
    // to the frame.
    void Blend(const ui::Image& picture, int x0, int y0) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const int fx = x0 + x, fy = y0 + y;
                if (fx < 0 || fy < 0 || fx >= kW || fy >= kH)
                    continue;
                auto& p = image.pixels[fy * kW + fx];
                p = ExpectedBlend(p, picture.pixels[y * picture.width + x]);
            }
    }
    std::uint32_t At(int x, int y) const { return image.pixels[y * kW + x]; }
};

// Every pixel of the frame's back buffer against the expected image; the count of differences.
int Differences(HWND window, const Expected& expected) {
    // Counts every mismatching pixel but reports only the first three, so that one wrong control
    // does not flood the log.
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (uitest::BackPixel(window, x, y) != expected.At(x, y)) {
                if (wrong < 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex
                                  << uitest::BackPixel(window, x, y) << " expected "
                                  << expected.At(x, y);
                ++wrong;
            }
    return wrong;
}

// The colour is fixed and only alpha varies: pixel (1, 1) has alpha (37 + 11) % 256 = 48, and
// pixel (7, 5) has (259 + 55) % 256 = 58. Partial alpha therefore appears at most pixels.
ui::Image Gradient(int w, int h, std::uint32_t rgb) {
    ui::Image image = ui::MakeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels[y * w + x] = (std::uint32_t((x * 37 + y * 11) % 256) << 24) | rgb;
    return image;
}

// Faces lie side by side: Strip({c0, c1}, 6, 4) is 12 x 4, with x 0..5 in c0 and x 6..11 in c1. A
// layout with state_cnt=2 cuts it into those two faces.
ui::Image Strip(const std::vector<std::uint32_t>& colours, int faceW, int h) {
    ui::Image strip = ui::MakeImage(faceW * int(colours.size()), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < strip.width; ++x)
            strip.pixels[y * strip.width + x] = colours[std::size_t(x / faceW)];
    return strip;
}

// back.png and the layout are written before Install, and the frame is built from them. Without a
// procedure of its own, the skin's recorder is used, so the test can read what reached the frame
// procedure.
HWND MakeFrame(uitest::TestSkin& skin, const std::string& extra, const std::string& controls,
               std::function<void(ui::SkinFrame*)> init, ui::FrameProc proc = nullptr) {
    skin.AddImage("back.png", Background());
    skin.AddLayout("frame.dat", Layout(skin, extra, controls));
    skin.Install();
    HWND window = ui::CreateFrameWindow(0, skin.Path("frame.dat"), proc ? proc : skin.Recorder(),
                                        std::move(init), -1, -1, 0, 0);
    // Delivers what creation queued, so the back buffer and window state are settled before the
    // test reads them.
    platform::DispatchPending();
    return window;
}

// Takes frame coordinates; a move then a press then a release goes through the injected input
// path, and DispatchPending delivers the resulting messages.
void Click(int x, int y) {
    platform::InjectPointerMove({kLeft + x, kTop + y});
    platform::InjectButton(platform::MouseButton::Left, true);
    platform::InjectButton(platform::MouseButton::Left, false);
    platform::DispatchPending();
}

// Each matching WM_COMMAND adds 1, since the bool of the comparison is summed; both the control id
// (low word) and the notification code (high word) must match.
int CommandsFrom(const uitest::TestSkin& skin, int id, int code) {
    int n = 0;
    for (const auto& m : skin.Seen(platform::WM_COMMAND))
        n += platform::LOWORD(m.wParam) == std::uint32_t(id) &&
             platform::HIWORD(m.wParam) == std::uint32_t(code);
    return n;
}

TEST(Frame, ComposesBackgroundAndControlsInCreationOrder) {
    uitest::TestSkin skin;
    // The gradient exercises partial alpha, and the 0x40 white overlay exercises a translucent
    // picture lying over another control.
    const ui::Image soft = Gradient(8, 6, 0x102030);
    const ui::Image over = Solid(6, 6, 0x40FFFFFFu);
    skin.AddImage("soft.png", soft);
    skin.AddImage("faces.png", Strip({0xFF0000FFu, 0xFFFFFF00u}, 6, 4));
    skin.AddImage("over.png", over);
    const std::string f = skin.folder() + "/";
    // Button 22 spans x 18..23 and y 10..13, and the overlay spans x 20..25 and y 12..17, so they
    // overlap at x 20..23, y 12..13. The overlay is created last and must be blended over the
    // button.
    HWND window = MakeFrame(skin, "",
                            Picture(21, 4, 5, f + "soft.png") +
                                Picture(22, 18, 10, f + "faces.png", "state_cnt=2") +
                                Picture(23, 20, 12, f + "over.png"),
                            [&](ui::SkinFrame* frame) {
                                const std::u16string path = skin.Path("frame.dat");
                                ASSERT_NE(ui::CreateImageControl(frame, path, 21, -1, -1), nullptr);
                                ASSERT_NE(ui::CreateImageButton(frame, path, 22), nullptr);
                                ASSERT_NE(ui::CreateImageControl(frame, path, 23, -1, -1), nullptr);
                            });
    ASSERT_NE(window, 0u);
    Expected expected;
    expected.Blend(soft, 4, 5);
    // A two-face strip of width 12 shows only its first 6 x 4 face at rest.
    expected.Blend(Solid(6, 4, 0xFF0000FFu), 18, 10);
    expected.Blend(over, 20, 12);
    EXPECT_EQ(Differences(window, expected), 0);

    // What the window shows is the same picture.
    testsupport::TempDir dir;
    const std::string png = dir.path() + "/frame.png";
    // The PNG saved from the window must match the expected image pixel for pixel, so the
    // composited back buffer is also what gets presented.
    ASSERT_TRUE(platform::SaveWindowPng(window, png));
    std::ifstream in(png, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ui::Image shown = ui::DecodePng(bytes);
    ASSERT_EQ(shown.width, kW);
    ASSERT_EQ(shown.height, kH);
    EXPECT_EQ(shown.pixels, expected.image.pixels);
    ui::DestroyFrame(window);
    EXPECT_FALSE(platform::IsWindow(window));
}

TEST(Frame, FirstCreatedGetsTheMouseLastCreatedIsDrawnOnTop) {
    uitest::TestSkin skin;
    // Button a spans (5..14, 5..14) and button b spans (10..19, 10..19); they overlap at (10..14,
    // 10..14). Each has a normal face and a second, lighter face.
    skin.AddImage("a.png", Strip({0xFFFF0000u, 0xFFFF8080u}, 10, 10));
    skin.AddImage("b.png", Strip({0xFF00FF00u, 0xFF80FF80u}, 10, 10));
    const std::string f = skin.folder() + "/";
    HWND window = MakeFrame(skin, "",
                            Picture(31, 5, 5, f + "a.png", "state_cnt=2") +
                                Picture(32, 10, 10, f + "b.png", "state_cnt=2"),
                            [&](ui::SkinFrame* frame) {
                                ui::CreateImageButton(frame, skin.Path("frame.dat"), 31);
                                ui::CreateImageButton(frame, skin.Path("frame.dat"), 32);
                            });
    // Before any input, b's first face covers the overlap because b is drawn after a.
    EXPECT_EQ(uitest::BackPixel(window, 12, 12), 0xFF00FF00u);
    // The click lands in the overlap, yet only the first-created button 31 receives it.
    Click(12, 12);
    EXPECT_EQ(CommandsFrom(skin, 31, ui::kNotifyClick), 1);
    EXPECT_EQ(CommandsFrom(skin, 32, ui::kNotifyClick), 0);
    // The first button now shows its hover face, and the second still lies above it.
    EXPECT_EQ(uitest::BackPixel(window, 7, 7), 0xFFFF8080u);
    EXPECT_EQ(uitest::BackPixel(window, 12, 12), 0xFF00FF00u);
    ui::DestroyFrame(window);
}

TEST(Frame, ReleaseOutsideThePressedButtonIsNoClick) {
    uitest::TestSkin skin;
    skin.AddImage("a.png", Solid(8, 8, 0xFFFF0000u));
    skin.AddImage("b.png", Solid(8, 8, 0xFF00FF00u));
    const std::string f = skin.folder() + "/";
    HWND window =
        MakeFrame(skin, "", Picture(41, 2, 2, f + "a.png") + Picture(42, 20, 2, f + "b.png"),
                  [&](ui::SkinFrame* frame) {
                      ui::CreateImageButton(frame, skin.Path("frame.dat"), 41);
                      ui::CreateImageButton(frame, skin.Path("frame.dat"), 42);
                  });
    // Each case presses on button 41 at (4, 4) and releases elsewhere; neither release may produce
    // a WM_COMMAND.
    struct Case {
        const char* what;
        int releaseX, releaseY;
        int upsAtFrame; // the button-up reaching the frame procedure (over the background it
                        // arrives as the non-client up: that part of the frame drags it)
    };
    const Case cases[] = {
        {"over empty background", 30, 25, 1},
        {"over the other button", 22, 4, 0},
    };
    for (const auto& c : cases) {
        // The recorder is cleared so that the counts belong to this case alone.
        skin.messages().clear();
        platform::InjectPointerMove({kLeft + 4, kTop + 4});
        platform::InjectButton(platform::MouseButton::Left, true);
        platform::InjectPointerMove({kLeft + c.releaseX, kTop + c.releaseY});
        platform::InjectButton(platform::MouseButton::Left, false);
        platform::DispatchPending();
        EXPECT_EQ(skin.Seen(platform::WM_COMMAND).size(), 0u) << c.what;
        EXPECT_EQ(int(skin.Seen(platform::WM_LBUTTONUP).size() +
                      skin.Seen(platform::WM_NCLBUTTONUP).size()),
                  c.upsAtFrame)
            << c.what;
    }
    ui::DestroyFrame(window);
}

TEST(Frame, PressingALabelOrPictureDragsTheWindowAButtonDoesNot) {
    uitest::TestSkin skin;
    skin.AddImage("pic.png", Solid(6, 6, 0xFF000000u));
    skin.AddImage("btn.png", Solid(6, 6, 0xFFFFFFFFu));
    const std::string f = skin.folder() + "/";
    // Section [53] is a 20 x 10 label at (2, 15) with the text "ab", next to a picture at (2, 2)
    // and a button at (20, 2).
    HWND window = MakeFrame(skin, "",
                            Picture(51, 2, 2, f + "pic.png") + Picture(52, 20, 2, f + "btn.png") +
                                "[53]\r\nx=2\r\ny=15\r\nw=20\r\nh=10\r\nFontSize=9\r\ntext=ab\r\n",
                            [&](ui::SkinFrame* frame) {
                                ui::CreateImageControl(frame, skin.Path("frame.dat"), 51, -1, -1);
                                ui::CreateImageButton(frame, skin.Path("frame.dat"), 52);
                                ui::CreateLabel(frame, skin.Path("frame.dat"), 53);
                            });
    struct Case {
        const char* what;
        int x, y;
        int hit;
    };
    const Case cases[] = {
        {"picture", 4, 4, platform::HTCAPTION},
        {"button", 22, 4, platform::HTCLIENT},
        {"label", 5, 18, platform::HTCAPTION},
        {"background", 35, 25, platform::HTCAPTION},
    };
    // WM_NCHITTEST takes screen coordinates, so the frame origin is added. Pictures, labels and
    // bare background answer HTCAPTION, which lets them drag the frame, while the button answers
    // HTCLIENT.
    for (const auto& c : cases)
        EXPECT_EQ(platform::SendMessage(window, platform::WM_NCHITTEST, 0,
                                        platform::MAKELPARAM(kLeft + c.x, kTop + c.y)),
                  c.hit)
            << c.what;

    // A press on the label moves the window with the pointer.
    platform::InjectPointerMove({kLeft + 5, kTop + 18});
    platform::InjectButton(platform::MouseButton::Left, true);
    // From (5, 18) to (15, 21) the pointer moves by (10, 3), so the window must end at (kLeft +
    // 10, kTop + 3).
    platform::InjectPointerMove({kLeft + 15, kTop + 21});
    platform::InjectButton(platform::MouseButton::Left, false);
    platform::DispatchPending();
    platform::RECT r;
    platform::GetWindowRect(window, &r);
    EXPECT_EQ(r.left, kLeft + 10);
    EXPECT_EQ(r.top, kTop + 3);
    ui::DestroyFrame(window);
}

TEST(Frame, FocusKeysWheelAndPressesOutsideEveryControl) {
    uitest::TestSkin skin;
    skin.AddImage("btn.png", Solid(8, 8, 0xFFFFFFFFu));
    HWND window = MakeFrame(
        skin, "", Picture(55, 2, 2, skin.folder() + "/btn.png"),
        [&](ui::SkinFrame* frame) { ui::CreateImageButton(frame, skin.Path("frame.dat"), 55); });
    ui::SkinFrame* frame = ui::FrameOf(window);
    auto seen = [&](std::uint32_t m) { return skin.Seen(m).size(); };
    // Keys without a focused control go to the procedure.
    platform::SendMessage(window, platform::WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(seen(platform::WM_KEYDOWN), 1u);
    // Clicking the button at (2, 2) gives it the focus.
    Click(4, 4);
    ASSERT_EQ(frame->focusedControl(), frame->FindChild(55));
    EXPECT_TRUE(frame->FindChild(55)->IsFocused());
    struct Case {
        std::uint32_t message;
        platform::WPARAM key;
        bool passedOn;
    };
    // With the button focused, it consumes the character keys and WM_CHAR; only Tab is passed on
    // to the procedure.
    const Case keys[] = {{platform::WM_KEYDOWN, 'A', false},
                         {platform::WM_KEYDOWN, platform::VK_TAB, true},
                         {platform::WM_KEYUP, 'A', false},
                         {platform::WM_CHAR, 'a', false}};
    for (const auto& c : keys) {
        const std::size_t before = seen(c.message);
        platform::SendMessage(window, c.message, c.key, 0);
        EXPECT_EQ(seen(c.message) - before, c.passedOn ? 1u : 0u) << c.message << " " << c.key;
    }
    EXPECT_EQ(frame->focusedControl(), frame->FindChild(55)); // Tab leaves the focus where it is

    // The wheel goes to the control under the cursor, else to the procedure.
    platform::SendMessage(window, platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, 120),
                          platform::MAKELPARAM(kLeft + 4, kTop + 4));
    EXPECT_EQ(seen(platform::WM_MOUSEWHEEL), 0u);
    platform::SendMessage(window, platform::WM_MOUSEWHEEL, platform::MAKEWPARAM(0, 120),
                          platform::MAKELPARAM(kLeft + 30, kTop + 25));
    EXPECT_EQ(seen(platform::WM_MOUSEWHEEL), 1u);

    // A press that no control takes unfocuses and activates the frame with wParam 10.
    skin.messages().clear();
    // This lParam uses frame coordinates (30, 25), which lie outside the button.
    platform::SendMessage(window, platform::WM_LBUTTONDOWN, 0, platform::MAKELPARAM(30, 25));
    platform::DispatchPending();
    EXPECT_EQ(frame->focusedControl(), nullptr);
    EXPECT_FALSE(frame->FindChild(55)->IsFocused());
    EXPECT_EQ(seen(platform::WM_LBUTTONDOWN), 1u);
    bool activated = false;
    for (const auto& m : skin.Seen(platform::WM_ACTIVATE))
        activated = activated || m.wParam == ui::kActivateOnPress;
    EXPECT_TRUE(activated);
    ui::DestroyFrame(window);
}

TEST(Frame, HidingAControlRestoresTheBackgroundAndRedrawsOverlappingSiblings) {
    uitest::TestSkin skin;
    // Red is opaque and spans (14..23, 5..14); blue has alpha 0x80 and spans (19..28, 10..19). The
    // overlap (19..23, 10..14) shows blue blended over red, and the blue area crosses the
    // background's band edge at x = 20.
    const ui::Image red = Solid(10, 10, 0xFFFF0000u);
    const ui::Image blue = Solid(10, 10, 0x800000FFu);
    skin.AddImage("red.png", red);
    skin.AddImage("blue.png", blue);
    const std::string f = skin.folder() + "/";
    HWND window =
        MakeFrame(skin, "", Picture(61, 14, 5, f + "red.png") + Picture(62, 19, 10, f + "blue.png"),
                  [&](ui::SkinFrame* frame) {
                      ui::CreateImageControl(frame, skin.Path("frame.dat"), 61, -1, -1);
                      ui::CreateImageControl(frame, skin.Path("frame.dat"), 62, -1, -1);
                  });
    Expected both;
    both.Blend(red, 14, 5);
    both.Blend(blue, 19, 10);
    EXPECT_EQ(Differences(window, both), 0);

    // Hiding red must repaint its area from the background and then redraw blue over the overlap,
    // so the overlap becomes blue over background.
    ui::FrameOf(window)->ShowChild(61, false, true);
    Expected blueOnly;
    blueOnly.Blend(blue, 19, 10);
    EXPECT_EQ(Differences(window, blueOnly), 0);

    ui::FrameOf(window)->ShowChild(61, true, true);
    EXPECT_EQ(Differences(window, both), 0);
    // With red shown again, hiding blue must leave red intact across the overlap.
    ui::FrameOf(window)->ShowChild(62, false, true);
    Expected redOnly;
    redOnly.Blend(red, 14, 5);
    EXPECT_EQ(Differences(window, redOnly), 0);
    ui::DestroyFrame(window);
}

TEST(Frame, ControlsCreatedWhileDrawingIsDisabledAppearWhenItIsEnabled) {
    uitest::TestSkin skin;
    const ui::Image green = Solid(5, 5, 0xFF00FF00u);
    skin.AddImage("g.png", green);
    bool disabledDuringInit = false;
    HWND window =
        MakeFrame(skin, "", Picture(71, 3, 3, skin.folder() + "/g.png"), [&](ui::SkinFrame* frame) {
            // Records whether drawing was off while the init callback ran; the control created
            // there must still show once the frame finishes creation.
            disabledDuringInit = !frame->IsDrawingEnabled();
            ui::CreateImageControl(frame, skin.Path("frame.dat"), 71, -1, -1);
        });
    EXPECT_TRUE(disabledDuringInit);
    Expected expected;
    expected.Blend(green, 3, 3);
    EXPECT_EQ(Differences(window, expected), 0);
    ui::DestroyFrame(window);
}

TEST(Frame, ColourKeyPixelsAreHolesInTheRegionTransparentOnesAreNot) {
    struct Case {
        const char* what;
        std::uint32_t paint;
        bool hole;
    };
    const Case cases[] = {
        {"colour key", 0xFFFF00FFu, true},
        {"transparent", 0x00000000u, false},
        {"key colour with other alpha", 0x80FF00FFu, false},
    };
    for (const auto& c : cases) {
        uitest::TestSkin skin;
        ui::Image back = Background();
        // Paints a 4 x 3 block at x 10..13 and y 5..7, so (11, 6) is inside it, (9, 6) and (14, 6)
        // lie just left and right of it, and (11, 4) lies just above it.
        for (int y = 5; y < 8; ++y)
            for (int x = 10; x < 14; ++x)
                back.pixels[y * kW + x] = c.paint;
        skin.AddImage("back.png", back);
        skin.AddLayout("frame.dat", Layout(skin, "", ""));
        skin.Install();
        HWND window = ui::CreateFrameWindow(0, skin.Path("frame.dat"), skin.Recorder(), nullptr, -1,
                                            -1, 0, 0);
        ASSERT_NE(window, 0u);
        auto region = platform::GetWindowRegion(window);
        // A frame with no region is treated as covering every point.
        auto covered = [&](int x, int y) {
            if (!region)
                return true;
            for (const auto& r : *region)
                if (platform::PtInRect(r, {x, y}))
                    return true;
            return false;
        };
        // Only the key value with full alpha cuts a hole. A fully transparent pixel, or the same
        // colour at alpha 0x80, stays part of the region.
        EXPECT_EQ(!covered(11, 6), c.hole) << c.what;
        EXPECT_TRUE(covered(9, 6)) << c.what;
        EXPECT_TRUE(covered(14, 6)) << c.what;
        EXPECT_TRUE(covered(11, 4)) << c.what;
        ui::DestroyFrame(window);
    }
}

TEST(Frame, ShowAnimatedWithTheCurrentStateDoesNothing) {
    uitest::TestSkin skin;
    // Hide=1 makes the frame start hidden.
    HWND window = MakeFrame(skin, "Hide=1", "", nullptr);
    ui::SkinFrame* frame = ui::FrameOf(window);
    EXPECT_FALSE(platform::IsWindowVisible(window));
    // ShowAnimated returns 0 when the window is already in the requested state, and 1 when it
    // changes state; a second show, even an animated one, is again 0.
    EXPECT_EQ(frame->ShowAnimated(false, 0, 0), 0);
    EXPECT_EQ(frame->ShowAnimated(true, 0, 0), 1);
    EXPECT_TRUE(platform::IsWindowVisible(window));
    EXPECT_EQ(frame->ShowAnimated(true, 1, 100), 0);
    ui::DestroyFrame(window);
}

// Runs the message loop until `done` holds (timers fire as their time comes); gives up when the
// window's 5-second watchdog timer comes first.
template <class Done> bool PumpUntil(HWND window, Done done) {
    // The watchdog message is caught here and never dispatched, so the frame procedure does not
    // see it.
    constexpr platform::WPARAM kWatchdog = 0xD0D3;
    platform::SetTimer(window, kWatchdog, 5000);
    platform::MSG msg;
    while (!done()) {
        if (!platform::GetMessage(&msg))
            break;
        if (msg.message == platform::WM_TIMER && msg.wParam == kWatchdog)
            break;
        platform::TranslateMessage(&msg);
        platform::DispatchMessage(&msg);
    }
    // The watchdog is killed before returning, so a later PumpUntil or test cannot receive a stale
    // deadline.
    platform::KillTimer(window, kWatchdog);
    return done();
}

TEST(Frame, FadeRebuildsTheBufferInTenStepsAndRestoresIt) {
    uitest::TestSkin skin;
    // Shadow=1 gives the frame per-pixel alpha; the fade in mode 1 works on that buffer.
    HWND window = MakeFrame(skin, "Shadow=1", "", nullptr);
    ui::SkinFrame* frame = ui::FrameOf(window);
    ASSERT_TRUE(platform::IsWindowVisible(window));
    // Sampled before the fade, so the test can check that the buffer is restored after the last
    // step.
    const std::uint32_t before = uitest::BackPixel(window, 1, 1);
    // Hiding starts the fade and returns 1 at once; the window stays visible until the animation
    // ends.
    EXPECT_EQ(frame->ShowAnimated(false, 1, 20), 1);
    EXPECT_TRUE(frame->animationRunning());
    EXPECT_EQ(frame->ShowAnimated(true, 1, 20), 0); // refused while a buffer animation runs
    ASSERT_TRUE(PumpUntil(window, [&] { return !frame->animationRunning(); }));
    EXPECT_FALSE(platform::IsWindowVisible(window));
    EXPECT_EQ(uitest::BackPixel(window, 1, 1), before);
    ui::DestroyFrame(window);
}

TEST(Frame, PlainFrameSlidesItsRegionAndComesBackToItsPlace) {
    uitest::TestSkin skin;
    HWND window = MakeFrame(skin, "", "", nullptr);
    ui::SkinFrame* frame = ui::FrameOf(window);
    // Mode 3 on a frame without per-pixel alpha slides the region rather than fading the buffer.
    EXPECT_EQ(frame->ShowAnimated(false, 3, 20), 1);
    ASSERT_TRUE(frame->animationRunning());
    // Half way the window shows its top part, moved down by the hidden rest.
    ASSERT_TRUE(PumpUntil(window, [&] {
        auto region = platform::GetWindowRegion(window);
        // With kH = 30 and ten steps of kH / 10 = 3 rows, the halfway region is one rectangle
        // whose bottom is 15.
        return region && region->size() == 1 && (*region)[0].bottom == (kH / 10) * 5;
    }));
    platform::RECT r;
    platform::GetWindowRect(window, &r);
    // The visible 15 rows must sit at the frame's bottom edge, so top = 50 + 30 - 15 = 65.
    EXPECT_EQ(r.top, kTop + kH - (kH / 10) * 5);
    ASSERT_TRUE(PumpUntil(window, [&] { return !frame->animationRunning(); }));
    EXPECT_FALSE(platform::IsWindowVisible(window));
    platform::GetWindowRect(window, &r);
    // Once the slide ends the window is hidden and back at (kLeft, kTop), so a later show starts
    // from its own place.
    EXPECT_EQ(r.left, kLeft);
    EXPECT_EQ(r.top, kTop);
    ui::DestroyFrame(window);
}

TEST(Frame, TimersNobodyRegisteredReachTheFrameProcedure) {
    uitest::TestSkin skin;
    HWND window = MakeFrame(skin, "", "", nullptr);
    // Timer 77 was set straight on the window rather than through the frame's StartTimer, so the
    // frame forwards it to the procedure.
    platform::SetTimer(window, 77, 1);
    ASSERT_TRUE(PumpUntil(window, [&] { return !skin.Seen(platform::WM_TIMER).empty(); }));
    EXPECT_EQ(skin.Seen(platform::WM_TIMER)[0].wParam, 77u);
    platform::KillTimer(window, 77);
    // A registered timer goes to its control, not to the procedure.
    skin.messages().clear();
    ui::SkinControl* target = ui::CreateControl(1, 0, ui::kControlProgressBar, 0xA00, 0, 0, 0, 10,
                                                5, ui::FrameOf(window));
    // StartTimer ties id 88 to the progress bar, so a WM_TIMER with that id is handled by the
    // control and the procedure sees none.
    ui::FrameOf(window)->StartTimer(88, 1, target);
    platform::SendMessage(window, platform::WM_TIMER, 88, 0);
    EXPECT_TRUE(skin.Seen(platform::WM_TIMER).empty());
    ui::DestroyFrame(window);
}

TEST(Frame, ModalLoopDropsMouseInputAimedAtItsOwnerAndPassesQuitOn) {
    uitest::TestSkin skin;
    HWND owner = MakeFrame(skin, "", "", nullptr);
    skin.AddLayout("dialog.dat", U("[Frame]\r\nWidth=10\r\nHeight=10\r\nleft=300\r\ntop=300\r\n"));
    skin.Install();
    std::vector<std::uint32_t> dialogSaw;
    HWND dialog = 0;
    // The dialog is owned by the first frame; its procedure logs every message and destroys the
    // dialog on WM_USER + 2, which ends the modal loop.
    dialog = ui::CreateFrameWindow(
        owner, skin.Path("dialog.dat"),
        [&](HWND w, std::uint32_t m, platform::WPARAM wp, platform::LPARAM lp) {
            dialogSaw.push_back(m);
            if (m == platform::WM_USER + 2)
                ui::DestroyFrame(w);
            return platform::DefWindowProc(w, m, wp, lp);
        },
        nullptr, -1, -1, 0, 0);
    ASSERT_NE(dialog, 0u);
    skin.messages().clear();
    // The posts are queued in this order, so the owner's two messages and the dialog's mouse move
    // are all handled before the closing WM_USER + 2.
    platform::PostMessage(owner, platform::WM_LBUTTONDOWN, 0, platform::MAKELPARAM(30, 25));
    platform::PostMessage(owner, platform::WM_USER + 1, 0, 0);
    platform::PostMessage(dialog, platform::WM_MOUSEMOVE, 0, platform::MAKELPARAM(1, 1));
    platform::PostMessage(dialog, platform::WM_USER + 2, 0, 0);
    ui::RunModalLoop(dialog);
    EXPECT_FALSE(platform::IsWindow(dialog));
    // During the modal loop, the mouse press aimed at the owner is dropped, but the owner's
    // non-input message still arrives.
    EXPECT_TRUE(skin.Seen(platform::WM_LBUTTONDOWN).empty());
    EXPECT_EQ(skin.Seen(platform::WM_USER + 1).size(), 1u);
    EXPECT_NE(std::find(dialogSaw.begin(), dialogSaw.end(), platform::WM_MOUSEMOVE),
              dialogSaw.end());

    // A quit that the nested loop takes is posted again for the loop outside it.
    skin.AddLayout("dialog2.dat", U("[Frame]\r\nWidth=10\r\nHeight=10\r\n"));
    skin.Install();
    HWND second = ui::CreateFrameWindow(owner, skin.Path("dialog2.dat"), skin.Recorder(), nullptr,
                                        -1, -1, 0, 0);
    // The quit is already queued before the loop starts. The loop returns on it while the dialog
    // still exists, and the quit is posted again.
    platform::PostQuitMessage(3);
    ui::RunModalLoop(second);
    EXPECT_TRUE(platform::IsWindow(second));
    platform::MSG msg;
    // The re-posted quit makes the outer GetMessage return false with exit code 3.
    EXPECT_FALSE(platform::GetMessage(&msg));
    EXPECT_EQ(msg.wParam, 3u);
    ui::DestroyFrame(second);
    ui::DestroyFrame(owner);
}

TEST(Frame, AFrameDestroyedInsideItsOwnProcedureIsNotTouchedAfterwards) {
    uitest::TestSkin skin;
    skin.AddImage("btn.png", Solid(8, 8, 0xFFFF0000u));
    int commands = 0;
    HWND window = 0;
    window = MakeFrame(
        skin, "", Picture(81, 2, 2, skin.folder() + "/btn.png"),
        [&](ui::SkinFrame* frame) { ui::CreateImageButton(frame, skin.Path("frame.dat"), 81); },
        [&](HWND w, std::uint32_t m, platform::WPARAM wp, platform::LPARAM lp) {
            if (m == platform::WM_COMMAND) {
                ++commands;
                ui::DestroyFrame(w); // a menu row or a dialog button closing its own frame
                // The procedure returns without DefWindowProc, because w has already been
                // destroyed here.
                return platform::LRESULT{0};
            }
            return platform::DefWindowProc(w, m, wp, lp);
        });
    Click(4, 4);
    EXPECT_EQ(commands, 1);
    EXPECT_FALSE(platform::IsWindow(window));
    // The window no longer exists, so the second click must not raise the count.
    Click(4, 4); // input for a window that is gone reaches nobody
    EXPECT_EQ(commands, 1);
}

TEST(Frame, ResizingKeepsAnchoredControlsAtTheirGaps) {
    uitest::TestSkin skin;
    skin.AddImage("a.png", Solid(6, 6, 0xFF00FF00u));
    const std::string f = skin.folder() + "/";
    const struct {
        int id, style;
        int left, top; // after the frame grows by 20 x 20
    } cases[] = {{91, 0, 30, 20}, {92, 1, 50, 20}, {93, 2, 30, 40}, {94, 3, 50, 40}};
    std::string sections;
    for (const auto& c : cases)
        sections += Picture(c.id, 30, 20, f + "a.png", "layout_style=" + std::to_string(c.style));
    HWND window = MakeFrame(skin, "", sections, [&](ui::SkinFrame* frame) {
        for (const auto& c : cases)
            ui::CreateImageButton(frame, skin.Path("frame.dat"), c.id);
    });
    ui::SkinFrame* frame = ui::FrameOf(window);
    frame->Resize(kW + 20, kH + 20, true);
    platform::DispatchPending();
    EXPECT_EQ(frame->width(), kW + 20);
    for (const auto& c : cases) {
        const ui::SkinControl* child = frame->FindChild(c.id);
        EXPECT_EQ(child->rect().left, c.left) << c.id;
        EXPECT_EQ(child->rect().top, c.top) << c.id;
    }
    // Only button 94 now covers (52, 42), since it spans x 50..55 and y 40..45; the others end at
    // (30, 20), (50, 20) and (30, 40).
    EXPECT_EQ(uitest::BackPixel(window, 52, 42), 0xFF00FF00u);
    ui::DestroyFrame(window);
}

TEST(Frame, PerPixelAlphaFrameShowsItsOwnAlphaAndCentredFrameSitsMidScreen) {
    uitest::TestSkin skin;
    ui::Image back = Background();
    // The top row gets alpha 0x40, which only a per-pixel-alpha frame can keep in what it shows.
    for (int x = 0; x < kW; ++x)
        back.pixels[x] = 0x40000000u; // a faint shadow along the top edge
    skin.AddImage("back.png", back);
    skin.AddLayout("frame.dat", Layout(skin, "Shadow=1\r\nCenter=1", ""));
    skin.Install();
    HWND window =
        ui::CreateFrameWindow(0, skin.Path("frame.dat"), skin.Recorder(), nullptr, -1, -1, 0, 0);
    ASSERT_NE(window, 0u);
    platform::DispatchPending();
    EXPECT_TRUE(ui::FrameOf(window)->perPixelAlpha());
    testsupport::TempDir dir;
    const std::string png = dir.path() + "/frame.png";
    ASSERT_TRUE(platform::SaveWindowPng(window, png));
    std::ifstream in(png, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ui::Image shown = ui::DecodePng(bytes);
    ASSERT_EQ(shown.width, kW);
    // Pixel 3 lies on the top row and keeps its 0x40 alpha; row 5, column 3 is the opaque left
    // background band.
    EXPECT_EQ(shown.pixels[3], 0x40000000u);
    EXPECT_EQ(shown.pixels[kW * 5 + 3], 0xFF336699u);
    platform::RECT r;
    platform::GetWindowRect(window, &r);
    // Center=1 overrides left=100 and top=50: the frame is placed half the leftover screen width
    // and height from the corner.
    EXPECT_EQ(r.left, (platform::GetSystemMetrics(platform::SM_CXSCREEN) - kW) / 2);
    EXPECT_EQ(r.top, (platform::GetSystemMetrics(platform::SM_CYSCREEN) - kH) / 2);
    ui::DestroyFrame(window);
}

TEST(Frame, WithoutAProcedureNoWindowIsMade) {
    uitest::TestSkin skin;
    skin.AddImage("back.png", Background());
    skin.AddLayout("frame.dat", Layout(skin, "", ""));
    skin.Install();
    // A null procedure makes CreateFrameWindow return 0 even though the skin and layout are valid.
    EXPECT_EQ(ui::CreateFrameWindow(0, skin.Path("frame.dat"), nullptr, nullptr, -1, -1, 0, 0), 0u);
}

} // namespace
