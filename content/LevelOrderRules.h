// LevelOrderRules.h: the play order of a category's ten levels, as plain functions.
#pragma once
#include <cstdint>
#include <vector>

namespace levelorder {

constexpr int kLevels = 10;

// Minimal-standard linear congruential generator: x' = 48271 x mod (2^31 - 1).
class MinStd {
public:
    static constexpr uint32_t kModulus = 2147483647u;
    static constexpr uint32_t kMultiplier = 48271u;
    explicit MinStd(uint32_t seed) : x_(seed % kModulus == 0 ? 1 : seed % kModulus) {}
    uint32_t next() {
        x_ = static_cast<uint32_t>((static_cast<uint64_t>(x_) * kMultiplier) % kModulus);
        return x_;
    }
    // Uniform in [0, n-1]: raw values are taken from [1, 2^31 - 2] and redrawn when they fall in
    // the incomplete last block, so every offset is equally likely.
    uint32_t below(uint32_t n);

private:
    uint32_t x_;
};

// The seed of a shuffle: the low 32 bits of a microsecond tick count, mod 2^31 - 1, 0 -> 1.
uint32_t seedFromMicros(uint64_t micros);

// Fisher-Yates from the first position to the last but one.
void shuffle(std::vector<int>& v, MinStd& rng);

// The new order built from the levels that keep their place (see PuzzleHelper): prefix
// 0..L-1 when start begins at 3 or more, then start, then the shuffled groups below 3, 3 to 6
// and 7 to 9, each shuffled by a generator restarted from seed. Entries of start outside 0..9
// and repeated entries are dropped, so the result is always a permutation of 0..9.
std::vector<int> generate(const std::vector<int>& start, uint32_t seed);

// The repaired order of one that starts with 3 or more.
std::vector<int> fix(const std::vector<int>& order);

// True when the order holds each of 0..9 exactly once.
bool isPermutation(const std::vector<int>& order);

}  // namespace levelorder
