// PixelMemory.cpp: a header in front of every block says how it was made.
#include "engine/render/PixelMemory.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// Gives SDL an allocator that takes small blocks from malloc and puts large ones in their own
// mappings, aligned for huge pages. A Header sits just before each pointer handed out;
// reallocate() and release() step back to it to learn how the block was made and how to free it.
// install() passes the four wrappers to SDL and has to run before SDL allocates, since a pointer
// without this header cannot be handled here.
constexpr size_t kHuge = size_t(2) << 20;
constexpr uint64_t kSmall = 0x736d616c6c626c6bULL, kMapped = 0x6d61707065646d70ULL;

// 16 bytes keep malloc's alignment for what follows.
struct alignas(16) Header {
    uint64_t kind;
    // For small blocks, the bytes asked for, without the header.
    uint64_t size;  // mapped: the whole mapping's length
};

std::atomic<bool> gInstalled{false};

size_t pageRound(size_t n) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

void* mapLarge(size_t size) {
    const size_t length = pageRound(size + sizeof(Header));
    // Over-map by one huge page, then cut the mapping down to a 2 MB aligned start.
    void* raw = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto begin = reinterpret_cast<uintptr_t>(raw);
    // Rounds up to the next 2 MB boundary: a mapping at 0x300000 gives 0x400000, and one already
    // on a boundary stays put.
    const uintptr_t aligned = (begin + kHuge - 1) & ~(kHuge - 1);
    if (aligned > begin) munmap(raw, aligned - begin);
    const uintptr_t end = begin + length + kHuge;
    // With the surplus cut from both ends, exactly length bytes remain from base, which is what
    // release() unmaps.
    if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    void* base = reinterpret_cast<void*>(aligned);
    // Only a hint, so the result is not checked: the block works on ordinary pages too.
    madvise(base, length, MADV_HUGEPAGE);
    auto* h = static_cast<Header*>(base);
    h->kind = kMapped;
    h->size = length;
    return h + 1;
}

Header* headerOf(void* p) { return static_cast<Header*>(p) - 1; }

// For a mapping this includes the page rounding, so it can exceed the size that was asked for.
size_t usable(const Header* h) { return h->kind == kMapped ? h->size - sizeof(Header) : h->size; }

void* SDLCALL sdlMalloc(size_t n) { return PixelMemory::allocate(n); }
void* SDLCALL sdlCalloc(size_t c, size_t n) { return PixelMemory::allocateZeroed(c, n); }
void* SDLCALL sdlRealloc(void* p, size_t n) { return PixelMemory::reallocate(p, n); }
void SDLCALL sdlFree(void* p) { PixelMemory::release(p); }

}  // namespace

void* PixelMemory::allocate(size_t size) {
    // A request for nothing still gets a block of its own, so null means failure only.
    if (size == 0) size = 1;
    if (size >= kLargeBlock) return mapLarge(size);
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h) return nullptr;
    h->kind = kSmall;
    h->size = size;
    return h + 1;
}

void* PixelMemory::allocateZeroed(size_t count, size_t size) {
    // Checked by division, because the product itself could wrap round to a small size.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    const size_t n = count * size;
    void* p = allocate(n);
    // Fresh mappings are zero already.
    if (p && headerOf(p)->kind == kSmall) std::memset(p, 0, n == 0 ? 1 : n);
    return p;
}

void* PixelMemory::reallocate(void* p, size_t size) {
    if (!p) return allocate(size);
    if (size == 0) size = 1;
    Header* h = headerOf(p);
    // realloc fits only when the block came from malloc and stays below the limit. Any other case,
    // even a mapped block that shrinks, moves to a new block.
    if (h->kind == kSmall && size < kLargeBlock) {
        auto* grown = static_cast<Header*>(std::realloc(h, sizeof(Header) + size));
        if (!grown) return nullptr;
        grown->size = size;
        return grown + 1;
    }
    void* q = allocate(size);
    // The old block is left untouched on failure and still belongs to the caller, as with realloc.
    if (!q) return nullptr;
    // The smaller of the two sizes, so that neither growing nor shrinking runs past a block's end.
    std::memcpy(q, p, std::min(usable(h), size));
    release(p);
    return q;
}

void PixelMemory::release(void* p) {
    if (!p) return;
    Header* h = headerOf(p);
    if (h->kind == kMapped) munmap(h, h->size);
    else std::free(h);
}

bool PixelMemory::install() {
    if (gInstalled) return true;
    // A block SDL already holds would come back to the wrong free.
    if (SDL_GetNumAllocations() > 0) return false;
    if (SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree) != 0) return false;
    gInstalled = true;
    return true;
}

bool PixelMemory::isInstalled() { return gInstalled; }

}  // namespace eng
