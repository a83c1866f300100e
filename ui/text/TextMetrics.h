#pragma once
// Font sizes and text widths used to lay controls out.
#include <string>
#include <string_view>

namespace ui {

// a * b / c rounded to the nearest integer, halves away from zero; 0 when c is 0.
int MulDiv(int a, int b, int c);

// The negative character height -(points * 96 / 72) handed to the font engine everywhere.
int PointsToPixels(int points);

// |(cell height + descent) * 96 / 72| of the face at weight 400 (the pixel metrics are scaled by
// dots per inch a second time, as every control's line height has always been). 0 when no face
// can be had.
int FontLineHeight(std::u16string_view face, int points);

// Sums the characters' advance widths (weight 400). When the text fits within maxWidth returns
// the sum and leaves it alone; otherwise drops characters from the end, starting with the one
// that overflowed, until the rest plus three ellipsis characters fit, cuts the text there,
// appends three ellipsis characters and returns the width of the rest.
int FitText(std::u16string& text, std::u16string_view face, int points, int maxWidth,
            char16_t ellipsis);

} // namespace ui
