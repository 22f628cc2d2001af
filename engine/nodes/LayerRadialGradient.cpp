// LayerRadialGradient.cpp: the gradient is computed per pixel into a texture of the layer's
// pixel size, remade only when the layer or the frame scale changes.
#include "engine/nodes/LayerRadialGradient.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"

namespace eng {

// Paints a round gradient by evaluating colorAt for each pixel of a cached texture, then drawing
// that texture as one quad. The texture covers just the part of the circle's bounding square that
// lies inside the layer. draw rebuilds it when the scale or pixel size differs, but it cannot
// notice a new colour or centre, so the setters must drop the texture themselves.
LayerRadialGradient::LayerRadialGradient() {
    ignoreAnchor_ = true;
    cascadeOpacity_ = true;
}

Ptr<LayerRadialGradient> LayerRadialGradient::create(const Color4B& start, const Color4B& end,
                                                     float radius, Vec2 center, float expand) {
    Ptr<LayerRadialGradient> l(new LayerRadialGradient());
    l->start_ = start;
    l->end_ = end;
    l->radius_ = radius;
    l->center_ = center;
    l->expand_ = expand;
    l->setContentSize(Director::getInstance()->getVisibleSize());
    return l;
}

void LayerRadialGradient::setContentSize(const Size& s) {
    Node::setContentSize(s);
    texture_ = nullptr;
}

Color4B LayerRadialGradient::colorAt(Vec2 p) const {
    if (radius_ <= 0) return {0, 0, 0, 0};
    float d = p.distance(center_) / radius_;
    if (d > 1) return {0, 0, 0, 0};
    // Flat start colour up to expand_, then a ramp to the rim: with expand_ 0.5, a distance of
    // 0.75 gives t = 0.5. Testing expand_ >= 1 first keeps the divisor above zero.
    float t = d <= expand_ || expand_ >= 1 ? 0 : (d - expand_) / (1 - expand_);
    auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    return {mix(start_.r, end_.r), mix(start_.g, end_.g), mix(start_.b, end_.b), mix(start_.a, end_.a)};
}

void LayerRadialGradient::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (r.isNull() || displayedOpacity_ == 0 || radius_ <= 0) return;
    // Only the square around the circle has colour.
    float x0 = std::max(0.0f, center_.x - radius_), x1 = std::min(size_.width, center_.x + radius_);
    float y0 = std::max(0.0f, center_.y - radius_), y1 = std::min(size_.height, center_.y + radius_);
    if (x1 <= x0 || y1 <= y0) return;
    float scale = r.getPixelScale();
    // A sliver that rounds to zero pixels still gets one, so the surface is never empty.
    int w = std::max(1, static_cast<int>(std::lround((x1 - x0) * scale)));
    int h = std::max(1, static_cast<int>(std::lround((y1 - y0) * scale)));
    if (!texture_ || textureScale_ != scale || texture_->getPixelsWide() != w ||
        texture_->getPixelsHigh() != h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        auto* px = static_cast<uint32_t*>(s->pixels);
        int pitch = s->pitch / 4;
        for (int j = 0; j < h; ++j) {
            // Surface rows run from the top down while y grows upwards, so row 0 samples just
            // below y1. The half-pixel offset samples pixel centres.
            float y = y1 - (j + 0.5f) * (y1 - y0) / h;
            for (int i = 0; i < w; ++i) {
                float x = x0 + (i + 0.5f) * (x1 - x0) / w;
                Color4B c = colorAt(Vec2(x, y));
                px[j * pitch + i] = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
            }
        }
        texture_ = Texture2D::createWithSurface(s);
        textureScale_ = scale;
        if (!texture_) return;
    }
    TexQuad q;
    q.texture = texture_.get();
    q.local = Rect(x0, y0, x1 - x0, y1 - y0);
    q.src = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    // Node colour and opacity are applied here and not baked into the pixels, so a fade reuses the
    // cached texture.
    q.color = {displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_};
    r.drawQuad(nodeToWorld, q);
}

}  // namespace eng
