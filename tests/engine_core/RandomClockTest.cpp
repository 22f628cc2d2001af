// RandomClockTest.cpp: the random streams against POSIX lrand48, seeding, ranges; the clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"

using namespace eng;

namespace {

// Compares the engine's random streams with the C library and checks the clock in both of its
// modes. The lrand48 stream must equal the POSIX one draw for draw, while the other streams are
// tested for repeatability and range. Random and Clock keep state shared by the whole process, so
// the tests set the seed or clock mode they need before reading values.
class Lrand48Matches : public ::testing::TestWithParam<long> {};

TEST_P(Lrand48Matches, PosixAfterTheSameSeed) {
    long seed = GetParam();
    ::srand48(seed);
    Random::srand48(seed);
    // Stopping at the first mismatch is enough, as the draws after it would differ too.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random::lrand48(), ::lrand48()) << "draw " << i;
}

// The last two seeds test how a long is cut down: srand48 uses the low 32 bits, and 0x123456789
// needs 33.
INSTANTIATE_TEST_SUITE_P(Seeds, Lrand48Matches, ::testing::Values(0L, 1L, 42L, 12345L, 0x7fffffffL, -1L, 0x123456789L));

TEST(RandomTest, SeedReseedsEveryStream) {
    // The draws are interleaved, so a stream that seed() failed to reset would make the two
    // vectors differ.
    auto draw = [] {
        std::vector<double> v;
        for (int i = 0; i < 20; ++i) {
            v.push_back(Random::real01());
            v.push_back(Random::intRange(-3, 9));
            v.push_back(static_cast<double>(Random::mt()()));
            v.push_back(static_cast<double>(Random::lrand48()));
            v.push_back(Random::rand());
        }
        return v;
    };
    Random::seed(7);
    auto a = draw();
    Random::seed(7);
    EXPECT_EQ(draw(), a);
    Random::seed(8);
    EXPECT_NE(draw(), a);
    // seed() puts the lrand48 stream where srand48 would.
    Random::seed(99);
    ::srand48(99);
    EXPECT_EQ(Random::lrand48(), ::lrand48());
}

TEST(RandomTest, RangesAreInclusiveAndCovered) {
    Random::seed(1);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 5000; ++i) {
        int v = Random::intRange(10, 14);
        ASSERT_GE(v, 10);
        ASSERT_LE(v, 14);
        ++seen[v - 10];
        double r = Random::real01();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        int x = Random::rand();
        ASSERT_GE(x, 0);
    }
    // 5000 draws over 5 values average 1000 each, so 800 leaves a wide margin, and the fixed seed
    // makes the counts repeatable.
    for (int c : seen) EXPECT_GT(c, 800);
    EXPECT_EQ(Random::intRange(3, 3), 3);
    // A reversed range yields its first argument.
    EXPECT_EQ(Random::intRange(5, 2), 5);
    // The span holds 2^32 values, one more than 32 bits can count. Any result is valid, so the
    // call just has to complete.
    int full = Random::intRange(INT32_MIN, INT32_MAX);
    (void)full;
}

TEST(ClockTest, VirtualClockMovesOnlyWhenAdvanced) {
    Clock& c = Clock::getInstance();
    c.setVirtual(true);
    double t = c.now();
    c.setWallTime(1000.0);
    EXPECT_DOUBLE_EQ(c.now(), t);
    c.advance(0.25);
    EXPECT_DOUBLE_EQ(c.now(), t + 0.25);
    // Advancing moves both clocks, 1000 + 0.25, whereas the wall setters leave frame time alone.
    EXPECT_DOUBLE_EQ(c.wallTime(), 1000.25);
    c.advanceWall(86400);
    EXPECT_DOUBLE_EQ(c.wallTime(), 87400.25);
    EXPECT_DOUBLE_EQ(c.now(), t + 0.25);
    c.advance(-1);  // never backwards
    EXPECT_DOUBLE_EQ(c.now(), t + 0.25);
}

TEST(ClockTest, RealClockIsMonotonicAndWallIsNearTheSystemClock) {
    Clock& c = Clock::getInstance();
    c.setVirtual(false);
    double a = c.now(), b = c.now();
    EXPECT_LE(a, b);
    c.advance(100);  // ignored on the real clock
    // Had the 100 s been applied, the difference would exceed 50; the bound still allows for a
    // slow machine.
    EXPECT_LT(c.now() - b, 50);
    double sys = static_cast<double>(std::time(nullptr));
    c.setWallTime(sys);  // an earlier virtual date carries over into the real clock
    EXPECT_NEAR(c.wallTime(), sys, 5);
    c.setWallTime(sys + 3600);
    EXPECT_NEAR(c.wallTime(), sys + 3600, 5);
    // Switching to virtual keeps the wall clock and frame time continuous.
    double wall = c.wallTime(), now = c.now();
    c.setVirtual(true);
    // The tolerance covers the real time that passes between the reads and the switch.
    EXPECT_NEAR(c.wallTime(), wall, 1);
    EXPECT_NEAR(c.now(), now, 1);
}

}  // namespace
