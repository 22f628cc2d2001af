// SdlMemory.cpp: a header before every block says how it was made; big blocks are their own
// mapping, their bulk aligned to 2 MB so transparent huge pages can back it.
#include "engine/services/SdlMemory.h"

#include <SDL.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

constexpr size_t kHuge = size_t(2) << 20;
constexpr size_t kPage = 4096;
constexpr uint64_t kHeap = 0x5444564850414548ull;    // from malloc
constexpr uint64_t kMapped = 0x544456504d415050ull;  // its own mapping

// 16 bytes, so the block keeps malloc's alignment.
struct Header {
    uint64_t kind;
    uint64_t size;  // heap: the block's size; mapped: the mapping's length
};
static_assert(sizeof(Header) == 16);

Header* headerOf(void* p) { return static_cast<Header*>(p) - 1; }

size_t blockSize(const Header* h) {
    // Mapped: the block starts a page into its mapping.
    return h->kind == kHeap ? h->size : h->size - kPage;
}

void* mapBig(size_t size) {
    // Room to put the block's start on a 2 MB line with its header in the page before it.
    const size_t want = kPage + size;
    const size_t len = want + kHuge;
    char* base = static_cast<char*>(::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base == MAP_FAILED) return nullptr;
    char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(base) + kPage + kHuge - 1) & ~(kHuge - 1));
    char* start = block - kPage;
    char* end = start + ((want + kPage - 1) & ~(kPage - 1));
    if (start > base) ::munmap(base, size_t(start - base));
    if (base + len > end) ::munmap(end, size_t(base + len - end));
    if (size >= kHuge) ::madvise(block, size & ~(kHuge - 1), MADV_HUGEPAGE);
    auto* h = reinterpret_cast<Header*>(block) - 1;
    h->kind = kMapped;
    h->size = size_t(end - start);
    return block;
}

}  // namespace

void* sdlMemoryAlloc(size_t size) {
    if (size >= kSdlBigBlock) return mapBig(size);
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h) return nullptr;
    h->kind = kHeap;
    h->size = size;
    return h + 1;
}

void sdlMemoryFree(void* p) {
    if (!p) return;
    Header* h = headerOf(p);
    if (h->kind == kMapped) {
        char* start = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(h) & ~(kPage - 1));
        ::munmap(start, h->size);
        return;
    }
    std::free(h);
}

void* sdlMemoryRealloc(void* p, size_t size) {
    if (!p) return sdlMemoryAlloc(size);
    Header* h = headerOf(p);
    if (h->kind == kHeap && size < kSdlBigBlock) {
        auto* n = static_cast<Header*>(std::realloc(h, sizeof(Header) + size));
        if (!n) return nullptr;
        n->size = size;
        return n + 1;
    }
    void* n = sdlMemoryAlloc(size);
    if (!n) return nullptr;
    const size_t old = blockSize(h);
    std::memcpy(n, p, old < size ? old : size);
    sdlMemoryFree(p);
    return n;
}

void* sdlMemoryCalloc(size_t n, size_t size) {
    if (size && n > SIZE_MAX / size) return nullptr;
    const size_t total = n * size;
    void* p = sdlMemoryAlloc(total);
    // A fresh mapping is zero already; touching it would cost the faults this saves.
    if (p && total < kSdlBigBlock) std::memset(p, 0, total);
    return p;
}

bool installSdlMemory() {
    return SDL_SetMemoryFunctions(sdlMemoryAlloc, sdlMemoryCalloc, sdlMemoryRealloc, sdlMemoryFree) == 0;
}

}  // namespace eng
