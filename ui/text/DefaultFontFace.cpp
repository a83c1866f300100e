#include "ui/text/DefaultFontFace.h"

namespace ui {

namespace {
// Written once on the main thread during start-up, read afterwards: no lock needed.
std::u16string gDefaultFace = u"微软雅黑";
} // namespace

void SetDefaultFontFace(std::u16string_view face) {
    gDefaultFace = face;
}

const std::u16string& DefaultFontFace() {
    return gDefaultFace;
}

} // namespace ui
