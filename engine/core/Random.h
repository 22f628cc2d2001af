// Random.h: the shared random streams, all reseeded together by seed() (the --seed flag).
//
// Streams: the Mersenne twister mt() (also behind real01, intRange and rand), and a separate
// 48-bit stream compatible with POSIX lrand48/srand48 (same seed, same sequence), used where
// the game's rules say "lrand48() modulo n".
#pragma once
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    // Reseeds every stream: mt() with s, and the lrand48 stream as srand48(s).
    static void seed(uint32_t s);

    // Uniform in [0, 1), 53 bits from two draws of mt().
    static double real01();
    // Uniform integer in [lo, hi] inclusive (unbiased); lo when hi < lo.
    static int intRange(int lo, int hi);
    static std::mt19937& mt();
    // 0 .. 2^31-1 from mt().
    static int rand();
    static constexpr int RAND_MAXIMUM = 0x7fffffff;

    // POSIX-compatible: X' = (0x5DEECE66D * X + 0xB) mod 2^48, output bits 47..16 >> 1
    // (i.e. X' >> 17), non-negative in [0, 2^31).
    static long lrand48();
    static void srand48(long seedval);
};

}  // namespace eng
