// SdlMemory.h: SDL's allocator for the program: big buffers (frames, decoded sheets, software
// textures) come straight from the kernel, in huge pages where it gives them, and go back to
// it when freed.
#pragma once
#include <cstddef>

namespace eng {

// Call first thing in main, before any SDL call (SDL frees with the allocator in place at the
// time); false when SDL refused. First touching a 2 MB huge page costs one fault instead of
// 512, which is most of the time a fresh 12 MB frame or sheet takes; and a freed buffer
// leaves the process at once instead of staying in malloc's heap.
bool installSdlMemory();

// The allocator's parts, for tests: a block from bigBytes up is mapped on its own.
void* sdlMemoryAlloc(size_t size);
void* sdlMemoryCalloc(size_t count, size_t size);
void* sdlMemoryRealloc(void* p, size_t size);
void sdlMemoryFree(void* p);
constexpr size_t kSdlBigBlock = size_t(1) << 20;

}  // namespace eng
