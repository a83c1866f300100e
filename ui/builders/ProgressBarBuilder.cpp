// The progress bar builder.
#include "ui/builders/ControlBuilders.h"
#include "ui/builders/LayoutKeys.h"
#include "ui/controls/ControlFactory.h"
#include "ui/image/Canvas.h"
#include "ui/skin/SkinReaders.h"

namespace ui {

namespace {

// The right-hand cap of a track that every length keeps.
constexpr int kTrackCap = 50;

// A track of `length` pixels from a back image: each row's first length - 50 pixels, then the
// row's last 50. The image must be at least 50 pixels wide and length within 50 .. width + 50.
Image TrackFace(const Image& back, int length) {
    Image face = MakeImage(length, back.height);
    const Canvas to = CanvasOf(face);
    const ConstCanvas from = CanvasOf(back);
    Put(to, 0, 0, from, Rect{0, 0, length - kTrackCap, back.height}, PutMode::Copy);
    Put(to, length - kTrackCap, 0, from, Rect{back.width - kTrackCap, 0, back.width, back.height},
        PutMode::Copy);
    return face;
}

} // namespace

SkinProgressBar* CreateProgressBar(SkinControl* parent, std::u16string_view path, int id) {
    const int x = GetSkinInt(path, id, u"x"), y = GetSkinInt(path, id, u"y");
    const bool hide = GetSkinInt(path, id, u"hide") != 0;
    const Image back = LoadKeyImage(path, id, u"backimage");
    if (back.empty() || back.width < kTrackCap)
        return nullptr;
    int length = GetSkinInt(path, id, u"real_len");
    if (length == 0)
        length = back.width;
    if (length < kTrackCap || length > back.width + kTrackCap)
        return nullptr;
    auto* bar = static_cast<SkinProgressBar*>(CreateControl(ControlSpec{
        id, 0, kControlProgressBar, hide ? kStyleEnabled : kStyleVisible | kStyleEnabled, 0,
        Rect{x, y, x + length, y + back.height}, parent}));
    if (!bar)
        return nullptr;
    bar->SetTrackImage(TrackFace(back, length), 0);
    const Image over = LoadKeyImage(path, id, u"overimage");
    // The filled track must match the empty one's height and carry the same cap.
    if (!over.empty() && over.height == back.height && over.width >= kTrackCap)
        bar->SetTrackImage(TrackFace(over, length), 1);
    const Image fill = LoadKeyImage(path, id, u"barimage");
    if (!fill.empty())
        bar->SetFill(fill, GetSkinInt(path, id, u"BarStart"), GetSkinInt(path, id, u"BarRange"));
    return bar;
}

} // namespace ui
