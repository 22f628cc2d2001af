// ClippingRectangleNode.cpp: a scissor rectangle around the children's visit.
#include "engine/nodes/ClippingRectangleNode.h"

#include "engine/render/Renderer.h"

namespace eng {

// Limits the drawing of a node and its children to a rectangle by bracketing the normal visit with
// a scissor push and pop. With clipping off, the visit goes straight through.
Ptr<ClippingRectangleNode> ClippingRectangleNode::create() { return Ptr<ClippingRectangleNode>(new ClippingRectangleNode()); }

Ptr<ClippingRectangleNode> ClippingRectangleNode::create(const Rect& region) {
    Ptr<ClippingRectangleNode> n(new ClippingRectangleNode());
    n->region_ = region;
    return n;
}

void ClippingRectangleNode::visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty) {
    if (!visible_) return;
    if (!enabled_) {
        Node::visit(r, parentToWorld, parentDirty);
        return;
    }
    // The region is in node space, so it needs this node's full transform. Each push must meet its
    // pop, or the scissor would spill onto later nodes.
    r.pushScissor(parentToWorld.concat(getNodeToParentTransform()), region_);
    Node::visit(r, parentToWorld, parentDirty);
    r.popScissor();
}

}  // namespace eng
