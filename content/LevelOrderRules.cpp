// LevelOrderRules.cpp: level order generation and repair.
#include "content/LevelOrderRules.h"

#include <algorithm>

namespace levelorder {

// Builds, repairs and checks orders of the levels 0 to kLevels - 1. generate puts the given start
// first, then the missing levels in three groups, each shuffled from the same seed, so equal input
// gives an equal order. The shuffle draws from below, which redraws values past the last full
// multiple of n to keep remainders evenly likely.
uint32_t MinStd::below(uint32_t n) {
    if (n <= 1) return 0;
    const uint32_t range = kModulus - 1;  // raw values 1 .. 2^31 - 2
    const uint32_t limit = range - range % n;
    uint32_t u;
    do {
        u = next() - 1;
    } while (u >= limit);
    return u % n;
}

uint32_t seedFromMicros(uint64_t micros) {
    uint32_t s = static_cast<uint32_t>(micros & 0xffffffffu) % MinStd::kModulus;
    // A multiplicative generator would stay at 0 forever, so 0 becomes 1.
    return s == 0 ? 1 : s;
}

void shuffle(std::vector<int>& v, MinStd& rng) {
    const size_t n = v.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t off = rng.below(static_cast<uint32_t>(n - i));
        std::swap(v[i], v[i + off]);
    }
}

std::vector<int> generate(const std::vector<int>& start, uint32_t seed) {
    std::vector<int> result;
    bool seen[kLevels] = {};
    auto add = [&](int v) {
        if (v < 0 || v >= kLevels || seen[v]) return;
        seen[v] = true;
        result.push_back(v);
    };
    if (!start.empty() && start[0] >= 3) {
        // A start of {5} gives 0, 1, 2, 5; a start of {9} gives 0 to 6, then 9.
        int prefix = start[0] <= 6 ? 3 : 7;
        for (int i = 0; i < prefix; ++i) add(i);
    }
    for (int v : start) add(v);

    std::vector<int> a, b, c;
    for (int v = 0; v < kLevels; ++v) {
        if (seen[v]) continue;
        (v < 3 ? a : v <= 6 ? b : c).push_back(v);
    }
    for (auto* group : {&a, &b, &c}) {
        MinStd rng(seed);
        shuffle(*group, rng);
        result.insert(result.end(), group->begin(), group->end());
    }
    return result;
}

std::vector<int> fix(const std::vector<int>& order) {
    std::vector<int> out;
    if (order.empty()) return out;
    const int keep = order[0] > 6 ? 7 : 3;
    for (int i = 0; i < keep; ++i) out.push_back(i);
    for (int v : order)
        if (v >= keep) out.push_back(v);
    return out;
}

bool isPermutation(const std::vector<int>& order) {
    if (order.size() != kLevels) return false;
    bool seen[kLevels] = {};
    for (int v : order) {
        if (v < 0 || v >= kLevels || seen[v]) return false;
        seen[v] = true;
    }
    return true;
}

}  // namespace levelorder
