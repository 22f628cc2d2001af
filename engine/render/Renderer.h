// Renderer.h: the interface every drawing backend (window, offscreen, null) implements.
#pragma once
#include <cstdint>

#include "engine/core/Types.h"

namespace eng {

class Renderer {
public:
    virtual ~Renderer() = default;
    // The frame size in pixels; design units are mapped onto it by the director.
    virtual Size getFrameSize() const = 0;
    virtual void beginFrame(const Color4B& clear) = 0;
    virtual void endFrame() = 0;
    // The null backend draws nothing; nodes may skip building geometry for it.
    virtual bool isNull() const { return false; }
    // The rendering issue adds the drawing primitives (textured quads, triangles, clipping).
};

}  // namespace eng
