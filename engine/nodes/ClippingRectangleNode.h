// ClippingRectangleNode.h: draws its children only inside a rectangle of its own space; the
// cheap clip for scroll and list views (no stencil pass).
#pragma once
#include "engine/core/Node.h"

namespace eng {

class ClippingRectangleNode : public Node {
public:
    static Ptr<ClippingRectangleNode> create();
    static Ptr<ClippingRectangleNode> create(const Rect& region);
    const char* getClassName() const override { return "ClippingRectangleNode"; }

    // In node space; a turned node clips to the region's bounding box on screen.
    void setClippingRegion(const Rect& r) { region_ = r; markDirty(); }
    const Rect& getClippingRegion() const { return region_; }
    void setClippingEnabled(bool e) { enabled_ = e; markDirty(); }
    bool isClippingEnabled() const { return enabled_; }

    void visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty) override;

private:
    ClippingRectangleNode() = default;
    Rect region_;
    bool enabled_ = true;
};

}  // namespace eng
