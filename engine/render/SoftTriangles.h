// SoftTriangles.h: textured triangles sampled the way SDL 2's software renderer samples them
// (nearest texel, positions truncated to whole pixels then held in half-pixel fixed point,
// pixel centres tested against the edges with the top-left rule, texels from integer
// barycentric weights, a triangle's far texture edge held one texel in), so a triangle drawn
// here gives SDL's own pixels, bit for bit (tests/engine_render checks them against SDL).
// Pixels are ARGB8888, handed over as stored: the caller blends them.
#pragma once
#include <cstdint>

namespace eng::softtri {

struct Corner {
    float x = 0, y = 0;  // frame pixels
    float u = 0, v = 0;  // 0..1 across the texture
};

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Texture {
    const uint32_t* pixels = nullptr;
    int pitch = 0;  // bytes
    int w = 0, h = 0;
};

// Takes each run of pixels a triangle covers on a row, left to right: n pixels from (x, y).
using SpanSink = void (*)(void* context, int x, int y, const uint32_t* pixels, int n);

// Whether every triangle is small enough to be drawn here (under 15000 pixels across); larger
// ones are skipped, SDL's to draw.
bool drawable(const Corner* corners, const int* idx, int indexCount);

// Each triangle of idx (three indices at a time), within `within`, run by run to the sink.
void drawTextured(const Texture& tex, const Corner* corners, const int* idx, int indexCount, const Area& within,
                  SpanSink sink, void* context);

// The same into out, the pixels of `within` (row-major, within.w a row); pixels no triangle
// covers are left as they are, a later triangle over an earlier one wins.
void drawTextured(const Texture& tex, const Corner* corners, const int* idx, int indexCount, const Area& within,
                  uint32_t* out);

// Whether no pixel is covered twice: one triangle, or two sharing an edge with their other
// corners on either side of it (a turned or skewed sprite).
bool coversEachPixelOnce(const Corner* corners, const int* idx, int indexCount);

}  // namespace eng::softtri
