// Entries read from a damaged skin archive: the bytes are the archive; a layout and images are
// looked up by name, read whole and decoded as the frames would.
#include <cstddef>
#include <cstdint>

#include "ui/skin/LoadSkinImage.h"
#include "ui/skin/SkinArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ui::SkinArchive archive({data, size});
    std::size_t length = 0;
    auto text = ui::ReadSkinEntry(&archive, u"MainFrame/VigilFrame.dat", &length);
    if (!text.empty() && text.size() != length + 2)
        __builtin_trap();
    ui::SkinArchive* previous = ui::CurrentSkinArchive();
    ui::SetCurrentSkinArchive(&archive);
    int w = 0, h = 0;
    for (const char16_t* path : {u"mainframe/back.png", u"MainFrame/face.bmp", u"x.jpg"})
        ui::LoadSkinImage(path, &w, &h, 1);
    ui::SetCurrentSkinArchive(previous);
    return 0;
}
