// NodeTest.cpp: child order, life cycle, transforms and conversions, colour cascade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/Layer.h"

using namespace eng;
using coretest::CoreTest;
using coretest::LogNode;

namespace {

// Checks Node and Layer against hand-worked results. The ordering, geometry, colour and data tests
// build loose nodes and read them back at once, since those answers need no running scene. The
// NodeLife tests use the fixture's scene instead, because enter, exit, screen size and draw order
// depend on it; there LogNode writes its life-cycle calls into the shared log, which a test clears
// before the part it wants to compare.
std::vector<std::string> names(const Node* n) {
    std::vector<std::string> out;
    for (auto& c : n->getChildren()) out.push_back(c->getName());
    return out;
}

Ptr<Node> named(const std::string& name) {
    auto n = Node::create();
    n->setName(name);
    return n;
}

// Children sort by z and, within one z, by arrival: b and e at -1 come first, then d at 0, then a
// and c at 1.
TEST(NodeOrder, ChildrenByZThenInsertion) {
    auto p = Node::create();
    p->addChild(named("a"), 1);
    p->addChild(named("b"), -1);
    p->addChild(named("c"), 1);
    p->addChild(named("d"), 0);
    p->addChild(named("e"), -1);
    EXPECT_EQ(names(p), (std::vector<std::string>{"b", "e", "d", "a", "c"}));
    // A z change counts as a new arrival: last among its new equals.
    p->getChildByName("b")->setLocalZOrder(1);
    EXPECT_EQ(names(p), (std::vector<std::string>{"e", "d", "a", "c", "b"}));
    // A z below all the others moves c to the front and leaves the order of the rest untouched.
    p->getChildByName("c")->setLocalZOrder(-5);
    EXPECT_EQ(names(p), (std::vector<std::string>{"c", "e", "d", "a", "b"}));
}

TEST(NodeOrder, LookupAndRemoval) {
    auto p = Node::create();
    // The local pointer keeps x alive after its removal, so its cleared parent can still be read.
    auto x = named("x");
    p->addChild(x, 0, 42);
    p->addChild(named("y"), 0, "why");
    EXPECT_EQ(p->getChildByTag(42), x.get());
    EXPECT_EQ(p->getChildByName("why")->getName(), "why");
    EXPECT_EQ(x->getParent(), p.get());
    p->addChild(x);  // already has a parent: ignored
    EXPECT_EQ(p->getChildrenCount(), 2u);
    p->removeChildByTag(42);
    EXPECT_EQ(x->getParent(), nullptr);
    p->removeChildByName("why");
    EXPECT_EQ(p->getChildrenCount(), 0u);
}

class NodeLife : public CoreTest {};

TEST_F(NodeLife, EnterAndExitFollowTheRunningScene) {
    auto parent = LogNode::create("parent", &log);
    auto child = LogNode::create("child", &log);
    parent->addChild(child);
    EXPECT_TRUE(log.empty());
    scene->addChild(parent);
    // Nothing was logged while the parent was loose; joining the running scene enters the parent
    // before its child.
    EXPECT_EQ(log, (std::vector<std::string>{"enter:parent", "enter:child"}));
    EXPECT_TRUE(child->isRunning());
    auto late = LogNode::create("late", &log);
    parent->addChild(late);
    EXPECT_EQ(log.back(), "enter:late");
    log.clear();
    parent->removeFromParent();
    // The exit runs through the whole subtree, parent first, before the first cleanup starts. A
    // cleanup therefore sees the subtree already stopped.
    EXPECT_EQ(log, (std::vector<std::string>{"exit:parent", "exit:child", "exit:late", "cleanup:parent",
                                             "cleanup:child", "cleanup:late"}));
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeLife, RemoveAllChildrenExitsEach) {
    scene->addChild(LogNode::create("a", &log));
    scene->addChild(LogNode::create("b", &log));
    log.clear();
    scene->removeAllChildren();
    // Unlike removing one subtree, removing all children finishes exit and cleanup for a before b
    // is touched.
    EXPECT_EQ(log, (std::vector<std::string>{"exit:a", "cleanup:a", "exit:b", "cleanup:b"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST(NodeGeometry, TransformWithAnchorScaleAndClockwiseRotation) {
    auto n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 300);
    // No rotation: the anchor sits on the position.
    EXPECT_EQ(n->convertToWorldSpace(Vec2(50, 25)), Vec2(200, 300));
    // The origin lies half the size away from the position: 200 - 50 = 150 and 300 - 25 = 275.
    EXPECT_EQ(n->convertToWorldSpace(Vec2(0, 0)), Vec2(150, 275));
    n->setRotation(90);  // clockwise: local +x points down
    Vec2 corner = n->convertToWorldSpace(Vec2(100, 50));
    // The corner is (50, 25) from the anchor. A clockwise quarter turn makes that (25, -50), and
    // adding (200, 300) gives (225, 250). The tolerance absorbs the rounding of sine and cosine.
    EXPECT_NEAR(corner.x, 225, 1e-3);
    EXPECT_NEAR(corner.y, 250, 1e-3);
    n->setScale(2, 3);
    n->setRotation(0);
    // The offset from the anchor scales per axis: (50 * 2, 25 * 3) = (100, 75), added to (200,
    // 300).
    EXPECT_EQ(n->convertToWorldSpace(Vec2(100, 50)), Vec2(300, 375));
    Rect bb = n->getBoundingBox();
    // The box is in the parent's space: 200 by 150 after scaling, centred on (200, 300), so its
    // corner is (100, 225).
    EXPECT_EQ(bb, Rect(100, 225, 200, 150));
}

TEST(NodeGeometry, NestedConversionsRoundTrip) {
    auto root = Node::create();
    root->setPosition(10, 20);
    root->setScale(2);
    auto child = Node::create();
    child->setContentSize(Size(40, 40));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(30, 40);
    child->setRotation(30);
    root->addChild(child);
    // AR points are measured from the anchor, so the child's rotation has no effect here: the root
    // maps (30, 40) to (10 + 2 * 30, 20 + 2 * 40).
    EXPECT_EQ(child->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(70, 100));
    for (Vec2 p : {Vec2(0, 0), Vec2(13, -7), Vec2(500, 321)}) {
        Vec2 back = child->convertToNodeSpace(child->convertToWorldSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    Vec2 ar = child->convertToNodeSpaceAR(Vec2(70, 100));
    EXPECT_NEAR(ar.x, 0, 1e-4);
    EXPECT_NEAR(ar.y, 0, 1e-4);
}

TEST(NodeGeometry, IgnoringTheAnchorPlacesByTheOrigin) {
    auto n = Node::create();
    n->setContentSize(Size(100, 100));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setIgnoreAnchorPointForPosition(true);
    n->setPosition(10, 10);
    EXPECT_EQ(n->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 10));
    n->setScale(2);  // still scales around the anchor
    // The anchor is at local (50, 50), which is world (60, 60) before scaling, and it must stay
    // there. The origin is what moves, to (-40, -40).
    EXPECT_EQ(n->convertToWorldSpace(Vec2(50, 50)), Vec2(60, 60));
}

TEST(NodeColour, OpacityAndColourCascadeOnlyWhenEnabled) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    child->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    // Displayed opacity is the product over 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    EXPECT_EQ(child->getOpacity(), 128);
    parent->setCascadeOpacityEnabled(false);
    // The child's own opacity was never overwritten, so switching the cascade off brings it back
    // even after a parent at 0.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setColor(Color3B{255, 0, 128});
    child->setColor(Color3B{128, 255, 255});
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 255, 255}));
    parent->setCascadeColorEnabled(true);
    // Channels multiply separately: 255 * 128 / 255 = 128, 0 * 255 = 0, and 128 * 255 / 255 = 128.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 0, 128}));
    // A child added later takes the cascade too.
    auto late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), (Color3B{255, 0, 128}));
}

TEST_F(NodeLife, LayersCascadeOpacityAndFillTheScreen) {
    auto layer = Layer::create();
    auto kid = Node::create();
    layer->addChild(kid);
    layer->setOpacity(51);
    // No cascade was enabled by hand: a Layer passes its opacity on by default, unlike the plain
    // Node above.
    EXPECT_EQ(kid->getDisplayedOpacity(), 51);
    EXPECT_EQ(layer->getContentSize(), Size(640, 1136));
    EXPECT_EQ(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 0));
}

TEST_F(NodeLife, DrawOrderPutsNegativeZBelowTheParent) {
    auto parent = LogNode::create("p");
    auto below = LogNode::create("below"), above = LogNode::create("above");
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    scene->addChild(parent);
    // Draw orders are handed out while the scene is visited, so a frame must run before they can
    // be compared.
    step(1, 0.1f);
    EXPECT_LT(below->getDrawOrder(), parent->getDrawOrder());
    EXPECT_LT(parent->getDrawOrder(), above->getDrawOrder());
    // A node outside the visited tree has no order.
    auto loose = Node::create();
    EXPECT_EQ(loose->getDrawOrder(), 0u);
}

TEST(NodeData, UserObjectIsHeld) {
    class Payload : public Ref {};
    auto n = Node::create();
    Ptr<Payload> p = make<Payload>();
    n->setUserObject(p.get());
    // One reference is p, the other belongs to the node.
    EXPECT_EQ(p->getReferenceCount(), 2);
    // This drops the last reference to the node, whose destruction must release the payload.
    n = nullptr;
    EXPECT_EQ(p->getReferenceCount(), 1);
}

}  // namespace
