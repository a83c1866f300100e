#pragma once
// Points and rectangles in pixels. A rectangle's right and bottom edges lie outside it.
#include <algorithm>
#include <cstdint>

namespace platform {

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

constexpr int32_t RectWidth(const RECT& r) {
    return r.right - r.left;
}
constexpr int32_t RectHeight(const RECT& r) {
    return r.bottom - r.top;
}
constexpr bool IsRectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
constexpr bool PtInRect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
constexpr RECT OffsetRect(RECT r, int32_t dx, int32_t dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
// The common part; an empty rectangle (all zero) when they do not meet.
constexpr RECT IntersectRect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return IsRectEmpty(r) ? RECT{} : r;
}
// The smallest rectangle holding both; an empty side does not count.
constexpr RECT UnionRect(const RECT& a, const RECT& b) {
    if (IsRectEmpty(a))
        return b;
    if (IsRectEmpty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace platform
