#pragma once
// Images of the skin archive, decoded by their extension.
#include <string_view>

#include "ui/image/Image.h"

namespace ui {

// Reads the entry and decodes it by the first extension found anywhere in the path, without
// regard to case, tested in the order ".bmp", ".jpg", ".jpeg", ".png"; any other path, a missing
// entry or a decoding failure yields nothing. With `flip` the row order is reversed.
Image LoadSkinImage(std::u16string_view path, int* outWidth, int* outHeight, int flip);

} // namespace ui
