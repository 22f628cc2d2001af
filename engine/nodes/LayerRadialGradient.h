// LayerRadialGradient.h: a round gradient: the start colour out to expand x radius, blending to
// the end colour at the radius, transparent beyond.
#pragma once
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

class LayerRadialGradient : public Node {
public:
    // centre in node space; the layer covers the visible size.
    static Ptr<LayerRadialGradient> create(const Color4B& start, const Color4B& end, float radius,
                                           Vec2 center, float expand);
    const char* getClassName() const override { return "LayerRadialGradient"; }

    void setStartColor(const Color4B& c) { start_ = c; invalidate(); }
    void setEndColor(const Color4B& c) { end_ = c; invalidate(); }
    const Color4B& getStartColor() const { return start_; }
    const Color4B& getEndColor() const { return end_; }
    void setRadius(float r) { radius_ = r; invalidate(); }
    float getRadius() const { return radius_; }
    void setCenter(Vec2 c) { center_ = c; invalidate(); }
    Vec2 getCenter() const { return center_; }
    void setExpand(float e) { expand_ = e; invalidate(); }
    float getExpand() const { return expand_; }
    void setContentSize(const Size& s) override;

    // The colour at a point of the layer (node space), before node opacity.
    Color4B colorAt(Vec2 p) const;

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

private:
    LayerRadialGradient();
    void invalidate() { texture_ = nullptr; markDirty(); }

    Color4B start_, end_;
    float radius_ = 0, expand_ = 0;
    Vec2 center_;
    // Drawn at the frame's pixel scale so it is copied 1:1.
    Ptr<Texture2D> texture_;
    float textureScale_ = 0;
};

}  // namespace eng
