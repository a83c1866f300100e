/*
 * Test helpers that build a throwaway skin archive under a numbered folder, make it the current
 * archive, and record the messages a frame procedure receives. A TestSkin is meant to be used in
 * order: construct it, add layouts and images, call Install, then create frames, often with
 * Recorder as their procedure. Solid and ExpectedBlend give images and expected pixel values, and
 * BackPixel reads the frame's back buffer to compare against them.
 */
#include "tests/ui/TestSkin.h"

#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace uitest {

namespace {

int gNextFolder = 0; // tests run on one thread

} // namespace

ui::Image Solid(int width, int height, std::uint32_t argb) {
    ui::Image image = ui::MakeImage(width, height);
    for (auto& p : image.pixels)
        p = argb;
    return image;
}

// Worked example: under 0xFF000000, over 0x80FFFFFF gives a = 128, so each channel is (0 * 127 +
// 255 * 128) / 255 = 128 and the result is 0xFF808080.
std::uint32_t ExpectedBlend(std::uint32_t under, std::uint32_t over) {
    const std::uint32_t a = over >> 24;
    if (a == 0)
        return under;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
        out |= ((u * (255 - a) + o * a) / 255) << shift;
    }
    return out;
}

// Each instance takes the next folder, "t1", "t2", ..., so its paths never match those of an
// earlier test.
TestSkin::TestSkin(bool headless) : folder_("t" + std::to_string(++gNextFolder)) {
    platform::ResetMessageQueue();
    if (headless) {
        platform::DisplayOptions display;
        display.forceHeadless = true;
        platform::OpenDisplay(display);
    }
    // Kept so the destructor can put back whatever archive was current before this test.
    previous_ = ui::CurrentSkinArchive();
}

TestSkin::~TestSkin() {
    platform::CloseDisplay();
    platform::ResetMessageQueue();
    ui::SetCurrentSkinArchive(previous_);
}

std::u16string TestSkin::Path(const std::string& name) const {
    return platform::Utf8ToUtf16(folder_ + "/" + name);
}

void TestSkin::AddLayout(const std::string& name, const std::u16string& text) {
    // Layouts are stored deflated; images in AddImage are stored uncompressed.
    entries_.push_back({folder_ + "/" + name, Utf16Le(text), true});
}

void TestSkin::AddImage(const std::string& name, const ui::Image& image) {
    entries_.push_back(
        {folder_ + "/" + name, EncodeArgbPng(image.width, image.height, image.pixels), false});
}

void TestSkin::Install() {
    // Only entries added so far are included; adding more afterwards needs another Install, which
    // replaces and frees the previous archive.
    archive_ = std::make_unique<ui::SkinArchive>(MakeZip(entries_));
    ui::SetCurrentSkinArchive(archive_.get());
}

// The returned procedure captures this object, so it must not be called after the TestSkin is
// destroyed.
ui::FrameProc TestSkin::Recorder() {
    return [this](platform::HWND window, std::uint32_t message, platform::WPARAM wParam,
                  platform::LPARAM lParam) {
        messages_.push_back({window, message, wParam, lParam});
        return platform::DefWindowProc(window, message, wParam, lParam);
    };
}

// Returns copies in the order they arrived.
std::vector<Message> TestSkin::Seen(std::uint32_t message) const {
    std::vector<Message> out;
    for (const Message& m : messages_)
        if (m.message == message)
            out.push_back(m);
    return out;
}

// Returns 0xDEADBEEF when the window has no frame or (x, y) lies outside the back buffer.
std::uint32_t BackPixel(platform::HWND window, int x, int y) {
    ui::SkinFrame* frame = ui::FrameOf(window);
    if (!frame)
        return 0xDEADBEEFu;
    const ui::ConstCanvas buffer = frame->BackBuffer();
    if (!buffer.Contains(x, y))
        return 0xDEADBEEFu;
    return buffer.At(x, y);
}

} // namespace uitest
