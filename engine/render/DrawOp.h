// DrawOp.h: one drawing step of a frame as the SDL renderer records it before issuing it, so
// two frames can be compared and only what changed drawn again.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace eng {

class Texture2D;

struct DrawOp {
    enum class Kind : uint8_t {
        Copy,      // a texture region onto dst (scaled when src and dst sizes differ)
        Fill,      // a solid rectangle
        Geometry,  // triangles (vertices and indices in the frame's arrays)
        // A masked group: MaskBegin, the stencil's ops, MaskContent, the content's ops, MaskEnd.
        MaskBegin,
        MaskContent,
        MaskEnd,
    };
    Kind kind = Kind::Copy;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    uint8_t flip = SDL_FLIP_NONE;   // copies: mirrored source
    bool inMask = false;            // drawn into a stencil, not the frame
    bool clipSensitive = false;     // SDL's pixels may change when its clip rectangle cuts it
    SDL_Color color{255, 255, 255, 255};
    SDL_Texture* texture = nullptr;  // null: solid
    Texture2D* source = nullptr;     // whose upload it is (stencils read its pixels)
    uint64_t textureId = 0;          // which pixels the texture holds (pointers are reused)
    SDL_Rect src{}, dst{};           // copies: stored texture pixels and frame pixels
    int srcTop = 0;                  // the first stored row of the texture (tile) src is in
    int srcLeft = 0;                 // and its first stored column
    SDL_Rect clip{0, 0, -1, -1};     // the scissor (w < 0: none)
    SDL_Rect box{};                  // frame pixels it may change
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    // Masks: the alpha a stencil pixel must pass (>= 1: any geometry), and the sense.
    float threshold = 1;
    bool inverted = false;
    int depth = 0;  // nesting level of a mask group
};

// Vertices and indices of a frame's geometry ops.
struct DrawGeometry {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    void clear() {
        vertices.clear();
        indices.clear();
    }
};

// Same step, same pixels: every field but the texture pointer, and the geometry's contents.
inline bool sameOp(const DrawOp& a, const DrawGeometry& ga, const DrawOp& b, const DrawGeometry& gb) {
    auto rect = [](const SDL_Rect& x, const SDL_Rect& y) { return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h; };
    if (a.kind != b.kind || a.blend != b.blend || a.flip != b.flip || a.inMask != b.inMask ||
        a.textureId != b.textureId || a.threshold != b.threshold || a.inverted != b.inverted ||
        a.color.r != b.color.r || a.color.g != b.color.g || a.color.b != b.color.b || a.color.a != b.color.a ||
        !rect(a.src, b.src) || !rect(a.dst, b.dst) || !rect(a.clip, b.clip) || !rect(a.box, b.box) ||
        a.vertexCount != b.vertexCount || a.indexCount != b.indexCount)
        return false;
    if (a.vertexCount == 0) return true;
    return std::memcmp(&ga.vertices[a.firstVertex], &gb.vertices[b.firstVertex], a.vertexCount * sizeof(SDL_Vertex)) == 0 &&
           std::memcmp(&ga.indices[a.firstIndex], &gb.indices[b.firstIndex], a.indexCount * sizeof(int)) == 0;
}

}  // namespace eng
