// LayerColor.cpp: one solid quad.
#include "engine/nodes/LayerColor.h"

#include "engine/core/Director.h"

namespace eng {

// Fills the node's rectangle with one flat colour. The factories go through initWithColor, which
// splits the given colour into the node's own colour and opacity; draw later takes the displayed
// values of both and sends a single untextured quad, or nothing at zero opacity.
Ptr<LayerColor> LayerColor::create() { return create(Color4B{0, 0, 0, 0}); }

Ptr<LayerColor> LayerColor::create(const Color4B& color) {
    Ptr<LayerColor> l(new LayerColor());
    return l->initWithColor(color) ? l : nullptr;
}

Ptr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    Ptr<LayerColor> l(new LayerColor());
    return l->initWithColor(color, width, height) ? l : nullptr;
}

bool LayerColor::initWithColor(const Color4B& color) {
    // The visible size is sampled here, at initialisation; draw works from the stored content
    // size.
    Size vs = Director::getInstance()->getVisibleSize();
    return initWithColor(color, vs.width, vs.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (r.isNull() || displayedOpacity_ == 0) return;
    TexQuad q;
    q.local = Rect(0, 0, size_.width, size_.height);
    q.color = {displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_};
    q.blend = blend_;
    r.drawQuad(nodeToWorld, q);
}

}  // namespace eng
