/*
 * Turns point sizes into font-engine heights and measures text so controls can size and truncate
 * it. MulDiv does the rounded 64-bit scaling used by both conversions.
 */
#include "ui/text/TextMetrics.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/text/Font.h"

namespace ui {

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return 0;
    // Widening to 64 bits keeps a*b from overflowing; MulDiv(9, 96, 72) gives (864 + 36) / 72 =
    // 12.
    const std::int64_t product = std::int64_t(a) * b;
    const std::int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int PointsToPixels(int points) {
    // For example, 9 points becomes -12.
    return -MulDiv(points, kScreenDpi, 72);
}

int FontLineHeight(std::u16string_view face, int points) {
    Font font(face, PointsToPixels(points), kWeightNormal);
    if (!font.valid())
        return 0;
    const int cell = font.ascent() + font.descent();
    return std::abs(MulDiv(cell + font.descent(), kScreenDpi, 72));
}

int FitText(std::u16string& text, std::u16string_view face, int points, int maxWidth,
            char16_t ellipsis) {
    Font font(face, PointsToPixels(points), kWeightNormal);
    std::vector<int> widths(text.size());
    int sum = 0;
    std::size_t overflow = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        widths[i] = font.Advance(text[i]);
        sum += widths[i];
        if (sum > maxWidth) {
            overflow = i;
            break;
        }
    }
    if (overflow == text.size())
        return sum;
    const int dots = 3 * font.Advance(ellipsis);
    // The overflowing character is excluded. Earlier characters are dropped until the three
    // ellipsis characters fit. At cut 0 the ellipsis stays even if it alone is too wide.
    int kept = sum - widths[overflow];
    std::size_t cut = overflow;
    while (cut > 0 && kept + dots > maxWidth)
        kept -= widths[--cut];
    text.resize(cut);
    text.append(3, ellipsis);
    return kept;
}

} // namespace ui
