// SdlMemoryTest.cpp: SDL's allocator: heap blocks and mapped big blocks keep their bytes
// across reallocation either way, come zeroed from calloc, and big ones leave on free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/services/SdlMemory.h"

namespace {

using eng::kSdlBigBlock;

// Resident kilobytes of the process (VmRSS).
long residentKb() {
    // Linux lists one field per line here. substr(6) drops "VmRSS:", then stol skips the blanks
    // and stops before the unit.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// With seed 7 the bytes run 7, 38, 69 and so on. As 31 is odd, the pattern repeats only after 256
// bytes, so a copy shifted by less is noticed. holds() must use the same formula.
void fill(void* p, size_t n, uint8_t seed) {
    auto* b = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 31);
}

bool holds(const void* p, size_t n, uint8_t seed) {
    auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != uint8_t(seed + i * 31)) return false;
    return true;
}

TEST(SdlMemory, BlocksKeepTheirBytesAcrossEveryKindOfReallocation) {
    const size_t small = 1000, big = kSdlBigBlock * 3 + 123;
    struct Case {
        const char* what;
        size_t from, to;
    } cases[] = {
        {"small to small", small, small * 2},
        {"small to big", small, big},
        {"big to small", big, small},
        {"big to bigger", big, big * 2},
        {"big to big, smaller", big * 2, big},
    };
    for (const Case& c : cases) {
        void* p = eng::sdlMemoryAlloc(c.from);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << c.what;
        fill(p, c.from, 7);
        void* q = eng::sdlMemoryRealloc(p, c.to);
        ASSERT_NE(q, nullptr) << c.what;
        // Only the shorter length carries old bytes: growing from 1000 leaves everything past byte
        // 1000 unspecified. p is dead after the call, so only q is read.
        EXPECT_TRUE(holds(q, std::min(c.from, c.to), 7)) << c.what;
        std::memset(q, 1, c.to);  // all of it is usable
        eng::sdlMemoryFree(q);
    }
    // Null follows the C rules: freeing it does nothing, and reallocating it allocates.
    eng::sdlMemoryFree(nullptr);
    void* fresh = eng::sdlMemoryRealloc(nullptr, 64);
    ASSERT_NE(fresh, nullptr);
    eng::sdlMemoryFree(fresh);
}

TEST(SdlMemory, CallocGivesZeroesOfEitherKind) {
    // One size for each kind of block: 24 bytes from the heap, and 5 bytes past the big-block
    // limit.
    for (size_t n : {size_t(24), kSdlBigBlock + 5}) {
        // A block that held other bytes first, so a missed zeroing would show.
        void* dirty = eng::sdlMemoryAlloc(n);
        std::memset(dirty, 0x5a, n);
        eng::sdlMemoryFree(dirty);
        auto* p = static_cast<uint8_t*>(eng::sdlMemoryCalloc(n, 1));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(std::all_of(p, p + n, [](uint8_t b) { return b == 0; })) << n;
        eng::sdlMemoryFree(p);
    }
    // The product is about twice SIZE_MAX, so the answer must be null, not a block of the wrapped
    // size.
    EXPECT_EQ(eng::sdlMemoryCalloc(SIZE_MAX / 2, 4), nullptr) << "an overflowing count";
}

TEST(SdlMemory, ABigBlockLeavesTheProcessWhenFreed) {
    const size_t n = size_t(64) << 20;
    const long before = residentKb();
    void* p = eng::sdlMemoryAlloc(n);
    ASSERT_NE(p, nullptr);
    // Pages of a fresh mapping count as resident only once touched, so the whole block is written
    // before measuring.
    std::memset(p, 0xab, n);
    // The block is 65536 KB; asking for 61440 leaves room for unrelated changes in the process.
    EXPECT_GT(residentKb() - before, 60 * 1024);
    eng::sdlMemoryFree(p);
    // A block kept for reuse would still show about 65536 KB here.
    EXPECT_LT(residentKb() - before, 8 * 1024);
}

}  // namespace
