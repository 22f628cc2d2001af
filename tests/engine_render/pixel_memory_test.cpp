// pixel_memory_test.cpp: SDL's allocator with large blocks on their own huge-page mappings.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/PixelMemory.h"

using eng::PixelMemory;

namespace {

// The tests use PixelMemory like the malloc family, on both sides of its large-block size, writing
// patterns and reading them back through this helper or a loop. The last test installs it as SDL's
// allocator, which changes the whole process, and then checks it through surfaces that SDL creates
// and frees.
bool filledWith(const void* p, size_t n, uint8_t v) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != v) return false;
    return true;
}

}  // namespace

TEST(PixelMemory, BlocksOfEverySizeHoldWhatIsWritten) {
    const size_t large = PixelMemory::kLargeBlock;
    // One byte below, at and above the threshold catches an off-by-one in the choice between the
    // two kinds of block; the last size is 45 MiB.
    for (size_t n : {size_t(1), size_t(64), large - 1, large, large + 1, size_t(45) << 20}) {
        SCOPED_TRACE(n);
        auto* p = static_cast<uint8_t*>(PixelMemory::allocate(n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);  // SDL's SIMD alignment builds on it
        std::memset(p, 0xA5, n);
        EXPECT_TRUE(filledWith(p, n, 0xA5));
        PixelMemory::release(p);
    }
    // Releasing null must do nothing, as with free.
    PixelMemory::release(nullptr);
}

TEST(PixelMemory, ZeroedBlocksAreZeroAndOverflowIsRefused) {
    for (size_t n : {size_t(100), PixelMemory::kLargeBlock * 3}) {
        void* p = PixelMemory::allocateZeroed(n, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(filledWith(p, n, 0));
        PixelMemory::release(p);
    }
    // With a 64-bit size_t the product is 2^65 - 4, which does not fit, so the call must return
    // null and not a block of the wrapped size.
    EXPECT_EQ(PixelMemory::allocateZeroed(SIZE_MAX / 2, 4), nullptr);
}

TEST(PixelMemory, GrowingAndShrinkingAcrossTheLargeSizeKeepsTheContents) {
    const size_t large = PixelMemory::kLargeBlock;
    // small -> small, small -> large, large -> larger, large -> small
    const std::vector<size_t> sizes{100, 4000, large * 2, large * 5, 300};
    auto* p = static_cast<uint8_t*>(PixelMemory::allocate(sizes[0]));
    ASSERT_NE(p, nullptr);
    // The pattern differs from byte to byte, so shifted contents show up: byte 37 holds 259 - 256
    // = 3.
    for (size_t i = 0; i < sizes[0]; ++i) p[i] = static_cast<uint8_t>(i * 7);
    size_t kept = sizes[0];
    for (size_t k = 1; k < sizes.size(); ++k) {
        SCOPED_TRACE(sizes[k]);
        p = static_cast<uint8_t*>(PixelMemory::reallocate(p, sizes[k]));
        ASSERT_NE(p, nullptr);
        // Only bytes that were within every size so far must survive; with these sizes that stays
        // 100.
        kept = std::min(kept, sizes[k]);
        for (size_t i = 0; i < kept; ++i) ASSERT_EQ(p[i], static_cast<uint8_t>(i * 7)) << i;
        // Writes the rest of the block up to its new end, which shows that the grown part is
        // usable.
        std::memset(p + kept, 0, sizes[k] - kept);
    }
    PixelMemory::release(p);
}

TEST(PixelMemory, SdlSurfacesLiveOnItOnceInstalled) {
    ASSERT_TRUE(PixelMemory::install());
    EXPECT_TRUE(PixelMemory::isInstalled());
    // A 1536 x 2048 frame and a small one, drawn into and freed through SDL.
    for (int w : {1536, 8}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, 2048, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, 0xFF336699u);
        // The last pixel of the last row. This index needs rows without padding, which holds at 4
        // bytes per pixel.
        EXPECT_EQ(static_cast<uint32_t*>(s->pixels)[static_cast<size_t>(w) * 2048 - 1], 0xFF336699u);
        SDL_FreeSurface(s);
    }
    // SDL counts its live allocations for the whole process, so anything SDL still holds from an
    // earlier test would show here as well.
    EXPECT_EQ(SDL_GetNumAllocations(), 0);
}
