// PixelMemory.h: SDL's allocations (surfaces, software textures, decoded images) with large
// blocks on huge pages.
//
// A fresh 45 MB sheet costs about 11,000 page faults on 4 KB pages, which on a virtual
// machine is most of the time its decoding, resampling or upload takes; on 2 MB pages it is
// 23. Large blocks are mapped on their own, 2 MB aligned, and asked for huge pages; the
// kernel backs the whole 2 MB spans with them and the tail with small pages, so nothing is
// rounded up. Small blocks go to malloc.
#pragma once
#include <cstddef>

namespace eng {

class PixelMemory {
public:
    // Makes SDL allocate through these functions. Only before SDL allocates anything (the
    // first thing main does); true once installed.
    static bool install();
    static bool isInstalled();

    // The functions themselves (thread-safe), for tests.
    static void* allocate(size_t size);
    static void* allocateZeroed(size_t count, size_t size);
    static void* reallocate(void* p, size_t size);
    static void release(void* p);
    // Blocks at least this large get their own mapping.
    static constexpr size_t kLargeBlock = size_t(1) << 20;
};

}  // namespace eng
