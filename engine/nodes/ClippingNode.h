// ClippingNode.h: draws its children only where the stencil node has pixels (or, inverted,
// only where it has none).
#pragma once
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace eng {

class ClippingNode : public Node {
public:
    static Ptr<ClippingNode> create();
    static Ptr<ClippingNode> create(Node* stencil);
    ~ClippingNode() override;
    const char* getClassName() const override { return "ClippingNode"; }

    // The stencil is drawn in this node's space; it is not a child.
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    // Stencil pixels count where their alpha is above the threshold; 1 (the default) counts
    // the stencil's whole geometry, transparent pixels included.
    void setAlphaThreshold(float t) { threshold_ = t; markDirty(); }
    float getAlphaThreshold() const { return threshold_; }
    void setInverted(bool i) { inverted_ = i; markDirty(); }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty) override;

private:
    ClippingNode();
    Ptr<Node> stencil_;
    float threshold_ = 1;
    bool inverted_ = false;
};

}  // namespace eng
