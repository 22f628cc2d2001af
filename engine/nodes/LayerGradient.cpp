// LayerGradient.cpp: the gradient is affine, so two triangles with corner colours draw it exactly.
#include "engine/nodes/LayerGradient.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Blends linearly between two colours across the layer's rectangle. Drawing evaluates colorAt at
// the four corners and lets the renderer interpolate between them, so colorAt is the one place
// where direction, end colours and opacity combine.
Ptr<LayerGradient> LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0, -1));
}

Ptr<LayerGradient> LayerGradient::create(const Color4B& start, const Color4B& end, Vec2 along) {
    Ptr<LayerGradient> l(new LayerGradient());
    return l->initWithColors(start, end, along) ? l : nullptr;
}

bool LayerGradient::initWithColors(const Color4B& start, const Color4B& end, Vec2 along) {
    // The base gets an opaque alpha because colorAt mixes start_.a itself; passing it on as node
    // opacity would apply it twice.
    if (!LayerColor::initWithColor(Color4B{start.r, start.g, start.b, 255})) return false;
    start_ = start;
    end_ = end;
    along_ = along;
    return true;
}

Color4B LayerGradient::colorAt(Vec2 p) const {
    float len = along_.length();
    // A zero vector has no direction, so it falls back to straight down.
    Vec2 u = len > 0 ? Vec2(along_.x / len, along_.y / len) : Vec2(0, -1);
    // Centred coordinates in [-1, 1]; the corners project onto [-1, 1] along u.
    float cx = size_.width > 0 ? p.x / size_.width * 2 - 1 : 0;
    float cy = size_.height > 0 ? p.y / size_.height * 2 - 1 : 0;
    // Dividing by this puts the extreme corners at exactly -1 and 1: for u = (0.6, 0.8) the corner
    // (1, 1) projects to 1.4, and 1.4 / 1.4 gives t = 1.
    float norm = std::fabs(u.x) + std::fabs(u.y);
    float s = norm > 0 ? (cx * u.x + cy * u.y) / norm : 0;
    float t = std::clamp((s + 1) / 2, 0.0f, 1.0f);
    auto mix = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(a + (b - a) * t));
    };
    uint8_t a = mix(start_.a, end_.a);
    return {mix(start_.r, end_.r), mix(start_.g, end_.g), mix(start_.b, end_.b),
            static_cast<uint8_t>(a * displayedOpacity_ / 255)};
}

void LayerGradient::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (r.isNull() || displayedOpacity_ == 0) return;
    float w = size_.width, h = size_.height;
    Vertex v[4];
    Vec2 pts[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i) v[i] = {pts[i], colorAt(pts[i]), {}};
    static const int idx[6] = {0, 1, 2, 2, 1, 3};
    r.drawTriangles(nodeToWorld, nullptr, v, 4, idx, 6, blend_);
}

}  // namespace eng
