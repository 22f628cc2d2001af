// Node.h: the scene-graph node: transform, colour, children, actions, timers and listeners.
//
// A node is placed by its anchor point at its position in the parent's space (unless it ignores
// the anchor, as scenes and layers do: then its origin is at the position); scale and rotation
// (degrees, clockwise) turn around the anchor. Children are held by Ptr and kept ordered by local
// z, then by arrival (a z change counts as a new arrival). A node's timers, actions and event
// listeners run only while it is running (in the running scene); cleanup() stops them for good.
// Every visible change sets a global dirty flag so the director can skip an unchanged frame.
// visit() assigns each node a draw order (larger = on top) that touch dispatch uses, also for
// invisible nodes, which are walked but not drawn.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Action;
class Renderer;
class Scene;

// Extra fields a node kind adds to the automation tree dump (e.g. "frame", "text").
using NodeFields = std::map<std::string, std::string>;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Ptr<Node> create();
    ~Node() override;
    virtual bool init() { return true; }
    virtual const char* getClassName() const { return "Node"; }
    // Adds kind-specific fields to the tree dump; overriders call the base first.
    virtual void describe(NodeFields& out) const {}

    // Hooks for actions that act on node kinds outside the core: Animate shows sprite frames
    // (frames are opaque Ref objects to the core), ProgressTo/ProgressFromTo drive a percentage.
    virtual void setSpriteFrameRef(Ref* frame) {}
    virtual Ref* getSpriteFrameRef() const { return nullptr; }
    // Names of sprite frames this node's animations will show that no node shows yet, so a
    // scene's preparation reads them ahead along with what it draws first.
    virtual void listFramesAhead(std::vector<std::string>& names) const {}
    virtual void setPercentage(float percent) {}
    virtual float getPercentage() const { return 0; }

    // Transform (design units, origin bottom-left; rotation in degrees, clockwise).
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return size_; }
    void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // When true (layers, scenes) the anchor does not move the node: it is placed by its origin.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setVisible(bool v);
    bool isVisible() const { return visible_; }

    // Opacity and colour cascade to children when enabled (the default for both is off on
    // plain nodes; layers and sprites may differ as their classes say).
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool e);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool e);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // Identity.
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }
    void setUserObject(Ref* o) { userObject_ = o; }
    Ref* getUserObject() const { return userObject_.get(); }

    // Children are kept ordered by local z, then by insertion order.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZ);
    virtual void addChild(Node* child, int localZ, int tag);
    virtual void addChild(Node* child, int localZ, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    template <class T>
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }
    const std::vector<Ptr<Node>>& getChildren() const;  // in draw order
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    Scene* getScene() const;

    // Life cycle: onEnter when the node joins a running scene, onExit when it leaves;
    // cleanup stops its actions and timers.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExitTransitionDidStart() {}
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // Actions (run by the director's action manager while the node is running).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    size_t getNumberOfRunningActionsByTag(int tag) const;

    // Timers (the director's scheduler). interval 0 = every frame; repeat = extra runs after
    // the first (REPEAT_FOREVER for endless); delay before the first run.
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;
    void schedule(std::function<void(float)> cb, const std::string& key);
    void schedule(std::function<void(float)> cb, float interval, const std::string& key);
    void schedule(std::function<void(float)> cb, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> cb, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Per-frame update(dt) hook.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Pauses/resumes this node's timers, actions and event listeners.
    virtual void pause();
    virtual void resume();

    // Geometry.
    Rect getBoundingBox() const;  // in the parent's space
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertToNodeSpaceAR(Vec2 world) const;
    Vec2 convertToWorldSpaceAR(Vec2 local) const;

    // Drawing: visit sorts and walks children (z < 0 first, then self, then the rest).
    virtual void visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty);
    virtual void draw(Renderer& r, const AffineTransform& nodeToWorld) {}

    // Order in the last visit (larger = drawn later = on top); used by touch priority.
    // 0 when the node was not reached by the last visit (not in the visited tree).
    unsigned getDrawOrder() const;

    // The picture-changed flag: set by every visible change, cleared by the director after a
    // drawn frame.
    static void markDirty();
    static bool isDirty();
    static void clearDirty();
    // Starts a new visit: draw orders count from 1 again.
    static void beginVisitPass();

protected:
    Node();
    // Draw orders for a subtree that is walked but not drawn (invisible).
    void assignDrawOrders();
    void sortChildrenIfNeeded() const;
    void insertChild(Node* child, int localZ);
    void updateCascadeOpacity();
    void updateCascadeColor();

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    Color3B color_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    Ptr<Ref> userObject_;
    Node* parent_ = nullptr;
    std::vector<Ptr<Node>> children_;
    mutable bool childrenSorted_ = true;
    int localZ_ = 0;
    unsigned orderOfArrival_ = 0;
    bool running_ = false;
    unsigned drawOrder_ = 0;
    unsigned drawPass_ = 0;
    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;
};

}  // namespace eng
