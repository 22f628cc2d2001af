// LayerColor.h: a layer filled with one colour (colour and opacity of the node).
#pragma once
#include "engine/core/Layer.h"
#include "engine/render/Renderer.h"

namespace eng {

class LayerColor : public Layer {
public:
    // Transparent black, full visible size.
    static Ptr<LayerColor> create();
    static Ptr<LayerColor> create(const Color4B& color);
    static Ptr<LayerColor> create(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    const char* getClassName() const override { return "LayerColor"; }
    void changeWidth(float w) { setContentSize(Size(w, size_.height)); }
    void changeHeight(float h) { setContentSize(Size(size_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
    void setBlendMode(BlendMode b) { blend_ = b; markDirty(); }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;
    BlendMode blend_ = BlendMode::Normal;
};

}  // namespace eng
