// AreaResampler.h: area averaging fed one source row at a time, top to bottom, so an image is
// resized while it is decoded: only the few source rows an output row still needs are kept.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class AreaResampler {
public:
    // Output rows outside [outY0, outY1) are neither computed nor given; the source rows only
    // they use are skipped too. Output rows hold columns [outX0, outX1) (-1: to the right edge).
    AreaResampler(int srcW, int srcH, int dstW, int dstH, int outY0 = 0, int outY1 = -1, int outX0 = 0,
                  int outX1 = -1);
    AreaResampler(const AreaResampler&) = delete;
    AreaResampler& operator=(const AreaResampler&) = delete;

    // The first and one past the last source row the wanted output rows use.
    int firstSourceRow() const { return srcY0_; }
    int endSourceRow() const { return srcY1_; }
    // The next source row (ARGB8888, straight alpha); every output row it completes goes to
    // `out` as (row, pixels), in order.
    void push(const uint32_t* row, const std::function<void(int, const uint32_t*)>& out);
    // The source row push() takes next.
    int nextSourceRow() const { return next_; }
    // Starts at a later source row (at most firstSourceRow): the rows above are not needed.
    void skipTo(int row) { next_ = std::max(next_, std::min(row, srcY0_)); }
    bool done() const { return outNext_ >= outY1_; }

    // Each output pixel's source pixels and their shares (summing to one in fixed point).
    struct Taps {
        std::vector<uint32_t> first, count;
        std::vector<int> src;
        std::vector<uint32_t> weight;
    };

private:
    void emit(const std::function<void(int, const uint32_t*)>& out);
    int x0_, x1_;  // output columns
    int outY0_, outY1_, srcY0_ = 0, srcY1_ = 0;
    Taps across_, down_;
    int next_ = 0;     // next source row
    int outNext_ = 0;  // next output row
    // Source rows resampled across, by source row modulo the ring's size.
    std::vector<std::vector<uint16_t>> ring_;
    std::vector<int> ringRow_;
    std::vector<uint32_t> acc_, outRow_;
};

}  // namespace eng
