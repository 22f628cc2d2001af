// Node.cpp: the scene-graph node.
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
// Keeps a tree of nodes with cached transforms, inherited opacity and colour, and a running state
// that gates actions, timers and event listeners. Parents own their children through Ptr, while
// parent_ is a plain back pointer that has to be cleared on removal. Setters mark a shared dirty
// flag; visit() then walks the tree, combines transforms and numbers the nodes in drawing order.
// The flag and counters here are shared by all nodes and have no locking, so the tree belongs to
// one thread. Actions, timers and listeners live in the director's managers, keyed by node, and
// must be removed before the node dies.
bool gDirty = true;
unsigned gDrawCounter = 0;
unsigned gVisitPass = 1;
unsigned gArrival = 0;
constexpr float kPi = 3.14159265358979323846f;

Scheduler& scheduler() { return *Director::getInstance()->getScheduler(); }
ActionManager& actions() { return *Director::getInstance()->getActionManager(); }
EventDispatcher& dispatcher() { return *Director::getInstance()->getEventDispatcher(); }

}  // namespace

void Node::markDirty() { gDirty = true; }
bool Node::isDirty() { return gDirty; }
void Node::clearDirty() { gDirty = false; }
// A new pass number makes every draw order from earlier passes stale at once, with no walk over
// the tree; getDrawOrder() reports 0 for a node not numbered since. Call it before the root is
// visited.
void Node::beginVisitPass() {
    ++gVisitPass;
    gDrawCounter = 0;
}

Node::Node() { markDirty(); }

// Children may outlive this node if someone else holds a reference, so their back pointers are
// cleared before the references are dropped. They get no onExit() or cleanup() here.
Node::~Node() {
    // A node dropped without cleanup must not leave callbacks pointing at it.
    actions().removeAllActionsFromTarget(this);
    scheduler().unscheduleAllForTarget(this);
    dispatcher().removeEventListenersForTarget(this, false);
    for (auto& c : children_) c->parent_ = nullptr;
    children_.clear();
}

Ptr<Node> Node::create() {
    Ptr<Node> n(new Node());
    // When init() fails, n releases the node on return and the caller gets null.
    return n->init() ? n : nullptr;
}

// ---- transform ----

void Node::setPosition(Vec2 p) {
    if (p == position_) return;
    position_ = p;
    // The cached local matrix is rebuilt on the next read, so several setters in a row cost one
    // rebuild.
    transformDirty_ = true;
    markDirty();
}

void Node::setAnchorPoint(Vec2 a) {
    if (a == anchor_) return;
    anchor_ = a;
    transformDirty_ = true;
    markDirty();
}

void Node::setContentSize(const Size& s) {
    if (s == size_) return;
    size_ = s;
    transformDirty_ = true;
    markDirty();
}

void Node::setScaleX(float s) {
    if (s == scaleX_) return;
    scaleX_ = s;
    transformDirty_ = true;
    markDirty();
}

void Node::setScaleY(float s) {
    if (s == scaleY_) return;
    scaleY_ = s;
    transformDirty_ = true;
    markDirty();
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    transformDirty_ = true;
    markDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchor_) return;
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
    markDirty();
}

// Gives the cached matrix unless a setter marked it stale. Points map as x' = a*x + c*y + tx and
// y' = b*x + d*y + ty.
AffineTransform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    float c = 1, s = 0;
    // An unrotated node skips the trigonometry and keeps c = 1, s = 0 exactly.
    if (rotation_ != 0) {
        float r = rotation_ * kPi / 180.0f;
        c = std::cos(r);
        s = std::sin(r);
    }
    // Clockwise rotation with y up, after scaling, around the anchor.
    AffineTransform t;
    // At 90 degrees and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so (1, 0) lands on (0,
    // -1): a clockwise turn.
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = position_;
    // Adding the anchor offset back puts the corner, not the anchor, at the position when the node
    // is neither scaled nor rotated. Scale and rotation still pivot on the anchor.
    if (ignoreAnchor_) pos = pos + ap;
    // Chosen so that the anchor point lands exactly on pos. With pos (100, 50), anchor offset (20,
    // 10), scale 2 and no rotation, the translation is (60, 30), and (20, 10) maps to (40 + 60, 20
    // + 30) = (100, 50).
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so a point passes through the node's own matrix first and
    // the root's last. Swapping the operands would apply them in the wrong order.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }
// The AR variants measure from the anchor point instead of the lower left corner, hence the offset
// is taken off after the conversion here and added before it below.
Vec2 Node::convertToNodeSpaceAR(Vec2 world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(Vec2 local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }

// The box is in the parent's coordinates. All four corners are mapped because rotation or negative
// scale can make any of them the extreme one; children are not included.
Rect Node::getBoundingBox() const {
    AffineTransform t = getNodeToParentTransform();
    Vec2 p[4] = {t.apply({0, 0}), t.apply({size_.width, 0}), t.apply({0, size_.height}),
                 t.apply({size_.width, size_.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- visibility and colour ----

void Node::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    markDirty();
}

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    // A parent that does not cascade counts as fully opaque.
    uint8_t parentOpacity = (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so it cannot overflow, and division rounds down: 128 under a
    // parent shown at 128 gives 16384 / 255 = 64.
    uint8_t shown = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    if (shown != displayedOpacity_) markDirty();
    displayedOpacity_ = shown;
    // The result shown here becomes the parent value for the children, so factors multiply down
    // the tree until a node that does not cascade.
    if (cascadeOpacity_)
        for (auto& c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    Color3B parentColor = (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::white();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& p) {
    // Each channel is scaled separately: red 200 under a parent red of 128 shows as 25600 / 255 =
    // 100.
    Color3B shown{static_cast<uint8_t>(color_.r * p.r / 255), static_cast<uint8_t>(color_.g * p.g / 255),
                  static_cast<uint8_t>(color_.b * p.b / 255)};
    if (!(shown == displayedColor_)) markDirty();
    displayedColor_ = shown;
    if (cascadeColor_)
        for (auto& c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
    // With cascading off, the call above stops at this node, so the children would keep their old
    // dimmed values; passing 255 restores their own opacity.
    if (!cascadeOpacity_)
        for (auto& c : children_) c->updateDisplayedOpacity(255);
}

void Node::updateCascadeColor() {
    Color3B parentColor = (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::white();
    updateDisplayedColor(parentColor);
    // White is the neutral parent colour, giving the children back their own colours once
    // cascading is off.
    if (!cascadeColor_)
        for (auto& c : children_) c->updateDisplayedColor(Color3B::white());
}

void Node::setCascadeOpacityEnabled(bool e) {
    if (e == cascadeOpacity_) return;
    cascadeOpacity_ = e;
    updateCascadeOpacity();
}

void Node::setCascadeColorEnabled(bool e) {
    if (e == cascadeColor_) return;
    cascadeColor_ = e;
    updateCascadeColor();
}

// ---- children ----

void Node::insertChild(Node* child, int localZ) {
    // children_ must stay sorted by localZ_, as the binary search below depends on it. Changing
    // the z of an attached child in place would break that; setLocalZOrder() takes it out and
    // inserts it again.
    child->localZ_ = localZ;
    child->orderOfArrival_ = ++gArrival;
    // After every child of the same or lower z: z first, then arrival.
    auto pos = std::upper_bound(children_.begin(), children_.end(), localZ,
                                [](int z, const Ptr<Node>& c) { return z < c->localZ_; });
    // With z values 0, 0, 2, a new child of z 0 goes to index 2, behind its equals and before the
    // 2.
    children_.insert(pos, Ptr<Node>(child));
}

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int localZ) {
    // A null child, the node itself and a child that already has a parent are ignored; to move a
    // child, remove it from its old parent first.
    if (!child || child == this || child->parent_) return;
    insertChild(child, localZ);
    child->parent_ = this;
    // Colours shown depend on the new parent.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    markDirty();
    // Entering comes last, so onEnter() already sees the parent and the inherited colours. Under a
    // parent that is not running, the child waits for the parent's onEnter().
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZ, int tag) {
    if (!child) return;
    // Set before adding, because addChild() may run onEnter(), which can then read the tag.
    child->tag_ = tag;
    addChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, localZ);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Ptr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // The list may hold the last reference, and the callbacks below may drop it; this one keeps
    // the child alive to the end.
    Ptr<Node> keep(child);
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child's actions, timers and listeners stay registered but paused, so it
    // can be added again and carry on.
    if (cleanup) child->cleanup();
    // onExit may have rearranged the children; look again.
    it = std::find_if(children_.begin(), children_.end(), [&](const Ptr<Node>& c) { return c.get() == child; });
    if (it != children_.end()) children_.erase(it);
    // Cleared after the callbacks, so onExit() and cleanup() can still reach the parent.
    child->parent_ = nullptr;
    markDirty();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Ptr<Node>> old;
    // The list is emptied first, so callbacks can change children_ without disturbing this loop. A
    // child they add stays, as it is not in old.
    old.swap(children_);
    for (auto& c : old) {
        if (c->running_) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
    }
    if (!old.empty()) markDirty();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only and returns the first match in z and arrival order.
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

const std::vector<Ptr<Node>>& Node::getChildren() const { return children_; }

// Nothing to sort: insertChild() keeps the order at every insertion.
void Node::sortChildrenIfNeeded() const {}

void Node::setLocalZOrder(int z) {
    if (!parent_) {
        // With no parent there is no list to reorder; the value is used by the addChild() overload
        // that takes no z.
        localZ_ = z;
        return;
    }
    if (z == localZ_) return;
    Node* p = parent_;
    auto it = std::find_if(p->children_.begin(), p->children_.end(), [&](const Ptr<Node>& c) { return c.get() == this; });
    // Erasing the list entry could otherwise destroy this node in the middle of the call.
    Ptr<Node> keep(this);
    if (it != p->children_.end()) p->children_.erase(it);
    // Gives a new arrival number too, so the node goes behind siblings that already have this z.
    p->insertChild(this, z);
    markDirty();
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost ancestor is not a Scene, as in a detached subtree.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// ---- life cycle ----

void Node::onEnter() {
    // Set before the children enter, so a child added from one of their callbacks is entered by
    // addChild().
    running_ = true;
    resume();
    // Callbacks may add or remove children, so the loop walks a copy that also keeps them alive.
    // The test skips those removed meanwhile or already entered.
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    // The node pauses before its children do, and pause() covers this node alone; the recursion
    // below reaches the rest.
    pause();
    running_ = false;
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    dispatcher().removeEventListenersForTarget(this, false);
    // Copied because cleaning up a child may change the list. The recursion covers the whole
    // subtree, running or not.
    std::vector<Ptr<Node>> kids = children_;
    for (auto& c : kids) c->cleanup();
}

void Node::pause() {
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
    dispatcher().pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
    dispatcher().resumeEventListenersForTarget(this, false);
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node that is not running starts paused; resume(), called from
    // onEnter(), lets it go.
    actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions().removeAction(action); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actions().removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actions().getNumberOfRunningActionsInTarget(this); }
size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return actions().getNumberOfRunningActionsInTargetByTag(this, tag);
}

// ---- timers ----

void Node::schedule(std::function<void(float)> cb, const std::string& key) { schedule(std::move(cb), 0, key); }

void Node::schedule(std::function<void(float)> cb, float interval, const std::string& key) {
    schedule(std::move(cb), interval, REPEAT_FOREVER, 0, key);
}

void Node::schedule(std::function<void(float)> cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // Like actions, timers start paused while the node is not running. The key names the timer for
    // unschedule() and isScheduled() on this node.
    scheduler().schedule(std::move(cb), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(std::function<void(float)> cb, float delay, const std::string& key) {
    // A repeat count of 0 means no further runs after the first, so the delay alone decides when
    // it fires.
    scheduler().schedule(std::move(cb), this, 0, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, const_cast<Node*>(this)); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }
void Node::scheduleUpdate() { scheduler().scheduleUpdate(this, 0, !running_); }
void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

// ---- drawing ----

unsigned Node::getDrawOrder() const { return drawPass_ == gVisitPass ? drawOrder_ : 0; }

// Numbers a subtree without drawing it, in the order visit() would use. With children of z -1 and
// 0 and the counter at 0, the first gets 1, this node 2 and the other 3.
void Node::assignDrawOrders() {
    size_t i = 0, n = children_.size();
    for (; i < n && children_[i]->localZ_ < 0; ++i) children_[i]->assignDrawOrders();
    drawOrder_ = ++gDrawCounter;
    drawPass_ = gVisitPass;
    for (; i < children_.size(); ++i) children_[i]->assignDrawOrders();
}

void Node::visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty) {
    (void)parentDirty;
    if (!visible_) {
        // Still ordered, so touches on hidden nodes keep their place in the tree.
        assignDrawOrders();
        return;
    }
    // The parent's matrix goes on the left, as in getNodeToWorldTransform(), but handing it down
    // saves climbing to the root for each node.
    AffineTransform world = parentToWorld.concat(getNodeToParentTransform());
    size_t i = 0;
    // Children below z 0 are drawn behind this node. The sorted list puts them first, so i stops
    // at the first child that belongs in front.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(r, world, true);
    drawOrder_ = ++gDrawCounter;
    drawPass_ = gVisitPass;
    draw(r, world);
    // Continues from the same i, so the remaining children draw over this node and get higher draw
    // orders.
    for (; i < children_.size(); ++i) children_[i]->visit(r, world, true);
}

}  // namespace eng
