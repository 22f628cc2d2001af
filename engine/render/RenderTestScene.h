// RenderTestScene.h: a scene with every render node kind on a 640 x 1136 design, made from
// generated images and the system's DejaVu font, so its pictures depend on no art build.
#pragma once
#include <string>

#include "engine/core/Scene.h"

namespace eng {

class RenderTestScene : public Scene {
public:
    // The random streams are reseeded so the particles come out the same every time.
    static Ptr<RenderTestScene> create(uint32_t seed = 7);
    const char* getClassName() const override { return "RenderTestScene"; }

    static constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Generated resources (texture keys, frame names, font key) the scene registers.
    static constexpr const char* kBoxTexture = "rendertest/box.png";
    static constexpr const char* kNineTexture = "rendertest/nine.png";
    static constexpr const char* kBitmapFont = "rendertest/dejavu-24.fnt";
    // Registers the generated textures, atlas frames and bitmap font (idempotent).
    static bool registerResources();
    // The body text of the wrapped label.
    static const char* longText();

private:
    RenderTestScene() = default;
    bool build(uint32_t seed);
};

}  // namespace eng
