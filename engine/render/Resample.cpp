// Resample.cpp: separable area averaging in premultiplied 16-bit fixed point.
#include "engine/render/Resample.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eng {

namespace {

constexpr int kWeightBits = 14;
constexpr uint32_t kOne = 1u << kWeightBits;

// Each output pixel's source pixels and their shares (summing to kOne).
struct Taps {
    std::vector<uint32_t> first;   // per output: index into src/weight
    std::vector<uint32_t> count;   // per output: number of taps
    std::vector<int> src;
    std::vector<uint32_t> weight;
};

Taps makeTaps(int srcN, int dstN) {
    Taps t;
    t.first.resize(dstN);
    t.count.resize(dstN);
    const double step = static_cast<double>(srcN) / dstN;
    for (int i = 0; i < dstN; ++i) {
        const double a = i * step, b = (i + 1) * step;
        int j0 = static_cast<int>(std::floor(a));
        int j1 = std::min(srcN, static_cast<int>(std::ceil(b)));
        t.first[i] = static_cast<uint32_t>(t.src.size());
        uint32_t sum = 0;
        size_t biggest = t.src.size();
        for (int j = j0; j < j1; ++j) {
            double cover = std::min<double>(b, j + 1) - std::max<double>(a, j);
            if (cover <= 0) continue;
            auto w = static_cast<uint32_t>(std::lround(cover / step * kOne));
            if (w == 0) continue;
            if (biggest == t.src.size() || w > t.weight[biggest]) biggest = t.src.size();
            t.src.push_back(j);
            t.weight.push_back(w);
            sum += w;
        }
        if (t.src.size() == t.first[i]) {  // rounding left nothing: take the nearest pixel
            t.src.push_back(std::clamp(static_cast<int>(a + step / 2), 0, srcN - 1));
            t.weight.push_back(kOne);
        } else {
            // The shares add up exactly, so flat areas keep their value.
            t.weight[biggest] = t.weight[biggest] + kOne - sum;
        }
        t.count[i] = static_cast<uint32_t>(t.src.size()) - t.first[i];
    }
    return t;
}

// Four channels of one pixel: alpha scaled to 0..65535 and colour times alpha, in the order
// a, r, g, b. Sums of them times weights stay below 2^32.
using Px = uint32_t __attribute__((vector_size(16)));

Px premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    return Px{a * 257, (p >> 16 & 255) * a, (p >> 8 & 255) * a, (p & 255) * a};
}

// One source row, premultiplied, resampled across.
void resampleRow(const uint32_t* row, int srcW, const Taps& taps, int dstW, Px* pm, Px* out) {
    for (int x = 0; x < srcW; ++x) pm[x] = premultiplied(row[x]);
    constexpr uint32_t half = kOne / 2;
    for (int i = 0; i < dstW; ++i) {
        const uint32_t n = taps.count[i];
        const int* src = &taps.src[taps.first[i]];
        const uint32_t* w = &taps.weight[taps.first[i]];
        Px sum = pm[src[0]] * w[0];
        for (uint32_t k = 1; k < n; ++k) sum += pm[src[k]] * w[k];
        out[i] = (sum + half) >> kWeightBits;
    }
}

uint32_t straight(uint32_t a16, uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t a = (a16 + 128) / 257;
    if (a == 0) return 0;
    if (a16 == 65535) {
        // Opaque, the most common: a division by a constant.
        auto un = [](uint32_t c) { return std::min<uint32_t>(255, (c * 257 + 32767) / 65535); };
        return 0xFF000000u | un(r) << 16 | un(g) << 8 | un(b);
    }
    // Colour was c * a8; a16 / 257 is a8 with its fraction kept. Each channel is
    // (c * 257 + a16 / 2) / a16, rounded, from one reciprocal: numerators stay below 2^25, so
    // the estimate is the quotient or one less, and one step corrects it.
    const uint32_t inv = 0xFFFFFFFFu / a16;
    auto un = [a16, inv](uint32_t c) {
        const uint32_t n = c * 257 + a16 / 2;
        uint32_t q = static_cast<uint32_t>((uint64_t(n) * inv) >> 32);
        if (n - q * a16 >= a16) ++q;
        return std::min<uint32_t>(255, q);
    };
    return a << 24 | un(r) << 16 | un(g) << 8 | un(b);
}

}  // namespace

int resampledLength(int n, float scale) {
    return std::max(1, static_cast<int>(std::lround(n * static_cast<double>(scale))));
}

SDL_Surface* resampleArea(SDL_Surface* src, int w, int h) {
    if (!src || w <= 0 || h <= 0 || src->w <= 0 || src->h <= 0) return nullptr;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(src)) return nullptr;
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    const Taps across = makeTaps(src->w, w), down = makeTaps(src->h, h);
    // Source rows resampled across, kept while later output rows still use them.
    struct Cached {
        int row = -1;
        std::vector<Px> px;
    };
    std::vector<Cached> cache(4);
    for (auto& c : cache) c.px.resize(static_cast<size_t>(w));
    std::vector<Px> pm(static_cast<size_t>(src->w));
    auto rowAcross = [&](int y) -> const Px* {
        Cached& c = cache[static_cast<size_t>(y) % cache.size()];
        if (c.row != y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + static_cast<size_t>(y) * src->pitch);
            resampleRow(row, src->w, across, w, pm.data(), c.px.data());
            c.row = y;
        }
        return c.px.data();
    };
    std::vector<Px> acc(static_cast<size_t>(w));
    constexpr uint32_t half = kOne / 2;
    for (int y = 0; y < h; ++y) {
        const uint32_t n = down.count[y];
        const Px* first = rowAcross(down.src[down.first[y]]);
        const uint32_t w0 = down.weight[down.first[y]];
        for (int x = 0; x < w; ++x) acc[x] = first[x] * w0;
        for (uint32_t k = 1; k < n; ++k) {
            const uint32_t wk = down.weight[down.first[y] + k];
            const Px* r = rowAcross(down.src[down.first[y] + k]);
            for (int x = 0; x < w; ++x) acc[x] += r[x] * wk;
        }
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + static_cast<size_t>(y) * dst->pitch);
        for (int x = 0; x < w; ++x) {
            const Px v = (acc[x] + half) >> kWeightBits;
            out[x] = straight(v[0], v[1], v[2], v[3]);
        }
    }
    return dst;
}

}  // namespace eng
