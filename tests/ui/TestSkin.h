#pragma once
// A small skin made on the spot for the toolkit's tests: layouts and PNG images under a folder of
// their own (the layout cache lives as long as the process, so every test uses fresh paths), the
// archive installed as the current one, a headless display, and a recording frame procedure.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "tests/ui/TestFiles.h"
#include "ui/host/SkinFrame.h"
#include "ui/image/Image.h"
#include "ui/skin/SkinArchive.h"

namespace uitest {

// A w x h image of one colour, or of a colour per column band when `bands` is given.
ui::Image Solid(int width, int height, std::uint32_t argb);

// Expected blend of one pixel, written out independently of the toolkit's code: each colour
// channel (under * (255 - a) + over * a) / 255 in integers, alpha 255; alpha 0 keeps `under`.
std::uint32_t ExpectedBlend(std::uint32_t under, std::uint32_t over);

struct Message {
    platform::HWND window;
    std::uint32_t message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
};

class TestSkin {
public:
    // Opens the headless display unless the test brings a display of its own.
    explicit TestSkin(bool headless = true);
    ~TestSkin();

    // Paths inside this skin's own folder.
    std::u16string Path(const std::string& name) const;
    void AddLayout(const std::string& name, const std::u16string& text);
    void AddImage(const std::string& name, const ui::Image& image);
    // Builds the archive and makes it the current one.
    void Install();

    // A frame procedure that records every message and passes it to the default procedure.
    ui::FrameProc Recorder();
    std::vector<Message>& messages() { return messages_; }
    // Messages of one kind that reached the procedure.
    std::vector<Message> Seen(std::uint32_t message) const;

    std::string folder() const { return folder_; }

private:
    std::string folder_;
    std::vector<ZipEntry> entries_;
    std::unique_ptr<ui::SkinArchive> archive_;
    ui::SkinArchive* previous_ = nullptr;
    std::vector<Message> messages_;
};

// The frame's back buffer pixel at (x, y) counted from the top.
std::uint32_t BackPixel(platform::HWND window, int x, int y);

} // namespace uitest
