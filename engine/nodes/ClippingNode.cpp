// ClippingNode.cpp: the renderer keeps the content where the stencil's mask allows.
#include "engine/nodes/ClippingNode.h"

namespace eng {

// Clips a subtree by drawing the content first, then the stencil, and letting the renderer combine
// the two when the clip ends. The stencil is held beside the children, so enter, exit, cleanup and
// visit are passed on to it by hand. Checks of isRunning keep its onEnter and onExit paired.
ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
}

Ptr<ClippingNode> ClippingNode::create() { return Ptr<ClippingNode>(new ClippingNode()); }

Ptr<ClippingNode> ClippingNode::create(Node* stencil) {
    Ptr<ClippingNode> c(new ClippingNode());
    c->setStencil(stencil);
    return c;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil_.get() == stencil) return;
    // The old stencil must leave the scene before its reference is dropped; the new one enters
    // right away if this node is already running.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    stencil_ = stencil;
    if (stencil_ && isRunning()) stencil_->onEnter();
    markDirty();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty) {
    if (!visible_) return;
    if (!stencil_ || !stencil_->isVisible()) {
        // Nothing to clip against: an inverted clip shows everything, a plain one nothing.
        if (inverted_) Node::visit(r, parentToWorld, parentDirty);
        return;
    }
    r.beginClip();
    Node::visit(r, parentToWorld, parentDirty);
    r.beginClipStencil(threshold_);
    // Node::visit takes the parent's transform, but the stencil lives in this node's space, so
    // this node's own transform is added here.
    stencil_->visit(r, parentToWorld.concat(getNodeToParentTransform()), true);
    r.endClip(threshold_, inverted_);
}

}  // namespace eng
