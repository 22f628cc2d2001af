// LayerGradient.h: a layer with a linear gradient between two colours along a direction.
#pragma once
#include "engine/nodes/LayerColor.h"

namespace eng {

class LayerGradient : public LayerColor {
public:
    // The vector points from the start colour to the end colour; the default (0, -1) puts
    // the start colour at the top.
    static Ptr<LayerGradient> create(const Color4B& start, const Color4B& end);
    static Ptr<LayerGradient> create(const Color4B& start, const Color4B& end, Vec2 along);
    bool initWithColors(const Color4B& start, const Color4B& end, Vec2 along);

    const char* getClassName() const override { return "LayerGradient"; }
    void setStartColor(const Color3B& c) { start_.r = c.r, start_.g = c.g, start_.b = c.b; markDirty(); }
    void setEndColor(const Color3B& c) { end_.r = c.r, end_.g = c.g, end_.b = c.b; markDirty(); }
    void setStartOpacity(uint8_t o) { start_.a = o; markDirty(); }
    void setEndOpacity(uint8_t o) { end_.a = o; markDirty(); }
    Color3B getStartColor() const { return {start_.r, start_.g, start_.b}; }
    Color3B getEndColor() const { return {end_.r, end_.g, end_.b}; }
    uint8_t getStartOpacity() const { return start_.a; }
    uint8_t getEndOpacity() const { return end_.a; }
    void setVector(Vec2 v) { along_ = v; markDirty(); }
    Vec2 getVector() const { return along_; }
    // The colour at a point of the layer (node space), as drawn (node opacity applied).
    Color4B colorAt(Vec2 p) const;

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

protected:
    LayerGradient() = default;
    Color4B start_, end_;
    Vec2 along_{0, -1};
};

}  // namespace eng
