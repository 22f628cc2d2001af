// PixelRect.h: the frame-pixel rectangle arithmetic the renderer's passes share.
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace eng::pixelrect {

inline bool nonEmpty(const SDL_Rect& r) { return r.w > 0 && r.h > 0; }
// Empty (w or h 0) when they do not meet.
inline SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
inline bool overlaps(const SDL_Rect& a, const SDL_Rect& b) { return nonEmpty(intersect(a, b)); }
// The smallest rectangle holding both (an empty one adds nothing).
inline SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (!nonEmpty(a)) return b;
    if (!nonEmpty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}
inline bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
inline bool contains(const SDL_Rect& outer, const SDL_Rect& r) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;
}
inline int64_t pixelsOf(const std::vector<SDL_Rect>& rects) {
    int64_t n = 0;
    for (const SDL_Rect& r : rects) n += int64_t(r.w) * r.h;
    return n;
}

}  // namespace eng::pixelrect
