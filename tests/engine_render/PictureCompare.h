// PictureCompare.h: picture comparison that forgives hardware edge placement: a pixel matches
// when a pixel of the other picture in its 3 x 3 neighbourhood has nearly the same colour.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace rt {

inline bool closeColour(uint32_t a, uint32_t b, int tolerance = 24) {
    for (int s : {0, 8, 16, 24})
        if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > tolerance) return false;
    return true;
}

// Number of pixels of `got` with no close pixel of `want` around them; marks them in `bad`.
inline size_t nearMismatches(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int w, int h,
                             std::vector<bool>* bad = nullptr) {
    size_t n = 0;
    if (bad) bad->assign(got.size(), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; ++dy)
                for (int dx = -1; dx <= 1 && !ok; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    ok = nx >= 0 && ny >= 0 && nx < w && ny < h &&
                         closeColour(got[i], want[static_cast<size_t>(ny) * w + nx]);
                }
            if (!ok) {
                ++n;
                if (bad) (*bad)[i] = true;
            }
        }
    return n;
}

}  // namespace rt
