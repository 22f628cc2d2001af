// AreaResampler.cpp: separable area averaging in premultiplied 16-bit fixed point.
#include "engine/render/AreaResampler.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr int kWeightBits = 14;
constexpr uint32_t kOne = 1u << kWeightBits;

AreaResampler::Taps makeTaps(int srcN, int dstN) {
    AreaResampler::Taps t;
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

// One source row, premultiplied (alpha scaled to 0..65535, colour c * a), resampled across.
void resampleRow(const uint32_t* row, const AreaResampler::Taps& taps, int x0, int x1, uint16_t* out) {
    for (int i = x0; i < x1; ++i) {
        uint32_t sa = 0, sr = 0, sg = 0, sb = 0;
        const uint32_t n = taps.count[i];
        const int* src = &taps.src[taps.first[i]];
        const uint32_t* w = &taps.weight[taps.first[i]];
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t p = row[src[k]];
            const uint32_t a = p >> 24;
            sa += a * 257 * w[k];
            sr += (p >> 16 & 255) * a * w[k];
            sg += (p >> 8 & 255) * a * w[k];
            sb += (p & 255) * a * w[k];
        }
        constexpr uint32_t half = kOne / 2;
        out[4 * (i - x0) + 0] = static_cast<uint16_t>((sa + half) >> kWeightBits);
        out[4 * (i - x0) + 1] = static_cast<uint16_t>((sr + half) >> kWeightBits);
        out[4 * (i - x0) + 2] = static_cast<uint16_t>((sg + half) >> kWeightBits);
        out[4 * (i - x0) + 3] = static_cast<uint16_t>((sb + half) >> kWeightBits);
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

AreaResampler::AreaResampler(int srcW, int srcH, int dstW, int dstH, int outY0, int outY1, int outX0, int outX1)
    : x0_(std::clamp(outX0, 0, dstW)), x1_(outX1 < 0 ? dstW : std::clamp(outX1, x0_, dstW)), outY0_(std::clamp(outY0, 0, dstH)), outY1_(outY1 < 0 ? dstH : std::clamp(outY1, 0, dstH)) {
    across_ = makeTaps(srcW, dstW);
    down_ = makeTaps(srcH, dstH);
    outNext_ = outY0_;
    if (outY1_ <= outY0_) {
        outY1_ = outY0_;
        return;
    }
    srcY0_ = down_.src[down_.first[size_t(outY0_)]];
    const size_t lastOut = size_t(outY1_ - 1);
    srcY1_ = down_.src[down_.first[lastOut] + down_.count[lastOut] - 1] + 1;
    // A source row is used by the output rows around it; the widest span of taps bounds how
    // many are needed at once.
    uint32_t span = 1;
    for (int y = outY0_; y < outY1_; ++y) {
        const uint32_t f = down_.first[size_t(y)], n = down_.count[size_t(y)];
        span = std::max<uint32_t>(span, uint32_t(down_.src[f + n - 1] - down_.src[f] + 1));
    }
    const size_t n = size_t(x1_ - x0_);
    ring_.assign(span + 1, std::vector<uint16_t>(n * 4));
    ringRow_.assign(span + 1, -1);
    acc_.resize(n * 4);
    outRow_.resize(n);
}

void AreaResampler::push(const uint32_t* row, const std::function<void(int, const uint32_t*)>& out) {
    const int y = next_++;
    if (y < srcY0_ || y >= srcY1_ || done()) return;
    const size_t slot = size_t(y) % ring_.size();
    resampleRow(row, across_, x0_, x1_, ring_[slot].data());
    ringRow_[slot] = y;
    emit(out);
}

void AreaResampler::emit(const std::function<void(int, const uint32_t*)>& out) {
    while (outNext_ < outY1_) {
        const uint32_t f = down_.first[size_t(outNext_)], n = down_.count[size_t(outNext_)];
        if (down_.src[f + n - 1] >= next_) return;  // its last source row is still to come
        std::fill(acc_.begin(), acc_.end(), 0u);
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t wk = down_.weight[f + k];
            const uint16_t* r = ring_[size_t(down_.src[f + k]) % ring_.size()].data();
            for (size_t i = 0; i < acc_.size(); ++i) acc_[i] += r[i] * wk;
        }
        constexpr uint32_t half = kOne / 2;
        for (int x = 0; x < x1_ - x0_; ++x) {
            const uint32_t* a = &acc_[static_cast<size_t>(x) * 4];
            outRow_[size_t(x)] = straight((a[0] + half) >> kWeightBits, (a[1] + half) >> kWeightBits,
                                          (a[2] + half) >> kWeightBits, (a[3] + half) >> kWeightBits);
        }
        out(outNext_, outRow_.data());
        ++outNext_;
    }
}

}  // namespace eng
