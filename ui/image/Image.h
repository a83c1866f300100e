#pragma once
// A pixel buffer: width x height words 0xAARRGGBB (blue, green, red, alpha in memory), straight
// alpha, no row gaps. Whether row 0 is the top or the bottom is a property of the use.
#include <cstdint>
#include <vector>

namespace ui {

// Largest picture a decoder accepts, in pixels (64 MiB of pixels): far above any skin picture,
// low enough that a hostile header cannot ask for gigabytes before its data shows it is short.
inline constexpr long long kMaxImagePixels = 1LL << 24;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    explicit operator bool() const { return !pixels.empty(); }
};

// A w x h buffer of zeros (fully transparent black), or an empty image when a side is not
// positive.
Image MakeImage(int width, int height);

} // namespace ui
