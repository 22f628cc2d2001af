// ScrambleTest.cpp: the scrambling transform against a key stream built from the shared header.
#include <gtest/gtest.h>

#include "content/ScrambleParams.h"
#include "content/format/Scramble.h"

namespace {

// The key stream as the game's loader derives it from ScrambleParams.h.
std::string keyStream(size_t n) {
    using namespace scramble_params;
    std::string out;
    int k = kStart;
    for (size_t i = 0; i < n; ++i) {
        out += static_cast<char>(k + kOffset);
        k += kStep;
        if (k > kBound) k = kStart;
    }
    return out;
}

TEST(Scramble, ZeroBytesRevealTheKeyStreamIncludingItsWrap) {
    using namespace scramble_params;
    const size_t cycle = static_cast<size_t>((kBound - kStart) / kStep + 1);
    const std::string zeros(cycle * 3 + 5, '\0');
    const std::string s = content::scrambled(zeros);
    EXPECT_EQ(s, keyStream(zeros.size()));
    EXPECT_EQ(static_cast<unsigned char>(s[0]), kStart + kOffset);
    EXPECT_EQ(s[cycle], s[0]) << "the key returns to the start value after passing the bound";
}

TEST(Scramble, KeyStreamHoldsAcrossEveryLengthAndBlockEdge) {
    // The loader works in blocks of whole key cycles: lengths around their edges, and a level
    // file's size, must give the byte-by-byte stream.
    using namespace scramble_params;
    const size_t cycle = static_cast<size_t>((kBound - kStart) / kStep + 1), block = cycle * 8;
    for (size_t n : {size_t(0), size_t(1), cycle - 1, cycle, block - 1, block, block + 1, 3 * block + cycle + 7,
                     size_t(20727)}) {
        EXPECT_EQ(content::scrambled(std::string(n, '\0')), keyStream(n)) << n << " bytes";
    }
}

TEST(Scramble, IsItsOwnInverseOnEveryByteValue) {
    std::string bytes;
    for (int rep = 0; rep < 7; ++rep)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const std::string once = content::scrambled(bytes);
    EXPECT_NE(once, bytes);
    EXPECT_EQ(content::scrambled(once), bytes);
}

TEST(Scramble, ParametersKeepEveryKeyInOneByte) {
    using namespace scramble_params;
    for (int k = kStart; k <= kBound; k += kStep) EXPECT_LT(k + kOffset, 256);
    EXPECT_GT(kStart, 0);
    EXPECT_GT(kStep, 0);
    EXPECT_GT(kOffset, 0);
}

}  // namespace
