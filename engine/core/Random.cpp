// Random.cpp: process-wide streams (main thread only).
#include "engine/core/Random.h"

namespace eng {

namespace {
std::mt19937& engine() {
    static std::mt19937 e(5489u);
    return e;
}
// srand48's default state when never seeded: 0x1234ABCD330E.
uint64_t& lcgState() {
    static uint64_t x = 0x1234ABCD330EULL;
    return x;
}
constexpr uint64_t kMask48 = (1ULL << 48) - 1;
}  // namespace

void Random::seed(uint32_t s) {
    engine().seed(s);
    srand48(static_cast<long>(s));
}

std::mt19937& Random::mt() { return engine(); }

double Random::real01() {
    uint32_t a = engine()() >> 5, b = engine()() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

int Random::intRange(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;  // <= 2^32
    if (span > 0xffffffffULL) return static_cast<int>(static_cast<int64_t>(lo) + engine()());
    uint32_t n = static_cast<uint32_t>(span);
    // Reject the top partial bucket so every value is equally likely.
    uint32_t limit = 0xffffffffu - (0xffffffffu % n + 1) % n;
    uint32_t v;
    do v = engine()();
    while (v > limit);
    return static_cast<int>(static_cast<int64_t>(lo) + v % n);
}

int Random::rand() { return static_cast<int>(engine()() >> 1); }

long Random::lrand48() {
    uint64_t& x = lcgState();
    x = (0x5DEECE66DULL * x + 0xBULL) & kMask48;
    return static_cast<long>(x >> 17);
}

void Random::srand48(long seedval) {
    // POSIX: the high 32 bits of the state are the low 32 bits of the seed, low 16 are 0x330E.
    lcgState() = ((static_cast<uint64_t>(static_cast<uint32_t>(seedval)) << 16) | 0x330EULL) & kMask48;
}

}  // namespace eng
