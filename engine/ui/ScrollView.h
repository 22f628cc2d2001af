// ScrollView.h: a clipped view onto a larger inner container, scrolled by touch with bounce
// and inertia, or by code with an animation time.
#pragma once
#include <deque>
#include <functional>

#include "engine/ui/ScrollBar.h"
#include "engine/ui/Widget.h"

namespace eng {

class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType {
        SCROLL_TO_TOP, SCROLL_TO_BOTTOM, SCROLL_TO_LEFT, SCROLL_TO_RIGHT,
        SCROLLING, BOUNCE_TOP, BOUNCE_BOTTOM, BOUNCE_LEFT, BOUNCE_RIGHT,
        SCROLLING_BEGAN, SCROLLING_ENDED, AUTOSCROLL_ENDED,
    };
    using ScrollCallback = std::function<void(Ref* sender, EventType type)>;

    // Finger travel (design units) before a touch becomes a drag and children are cancelled.
    static constexpr float kDragThreshold = 10.0f;
    static constexpr float kBounceBackTime = 0.3f;

    static Ptr<ScrollView> create();
    bool init() override;
    const char* getClassName() const override { return "ScrollView"; }
    void describe(NodeFields& out) const override;

    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }
    void setContentSize(const Size& s) override;

    // Children added to the view go into the inner container, so names and tags are looked
    // up there too.
    Widget* getInnerContainer() const { return inner_.get(); }
    void setInnerContainerSize(const Size& s);  // never smaller than the view
    const Size& getInnerContainerSize() const;
    Vec2 getInnerContainerPosition() const;
    void setInnerContainerPosition(Vec2 p);  // exact, unclamped
    void addChild(Node* child) override;
    void addChild(Node* child, int localZ) override;
    void addChild(Node* child, int localZ, int tag) override;
    void addChild(Node* child, int localZ, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    template <class T>
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }
    const std::vector<Ptr<Node>>& getChildren() const;
    size_t getChildrenCount() const;

    // The scroll offset: how far the content has moved from its top-left resting place
    // (x to the right, y downwards), 0 .. getMaxScrollOffset().
    Vec2 getScrollOffset() const;
    Vec2 getMaxScrollOffset() const;
    void jumpToOffset(Vec2 offset);
    // Animated over `time` seconds (eased out when attenuated); time 0 jumps.
    void scrollToOffset(Vec2 offset, float time, bool attenuated = true);
    void jumpToTop() { jumpToOffset({getScrollOffset().x, 0}); }
    void jumpToBottom() { jumpToOffset({getScrollOffset().x, getMaxScrollOffset().y}); }
    void jumpToLeft() { jumpToOffset({0, getScrollOffset().y}); }
    void jumpToRight() { jumpToOffset({getMaxScrollOffset().x, getScrollOffset().y}); }
    void scrollToTop(float time, bool attenuated = true);
    void scrollToBottom(float time, bool attenuated = true);
    // Percent 0 = top (or left), 100 = bottom (or right).
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void scrollToPercentVertical(float percent, float time, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated = true);
    void stopAutoScroll();
    bool isAutoScrolling() const { return auto_.active; }
    bool isDragging() const { return dragging_; }

    void setBounceEnabled(bool b) { bounce_ = b; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool b) { inertia_ = b; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setScrollBarEnabled(bool b);
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }
    void setClippingEnabled(bool c) { clipping_ = c; }
    bool isClippingEnabled() const { return clipping_; }
    bool clipsChildren() const override { return clipping_; }

    void addEventListener(ScrollCallback cb) { scrollCallback_ = std::move(cb); }

    void update(float dt) override;
    void visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    ScrollView();
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The scroll gesture, whichever listener saw the touch. `sender` is the child that
    // claimed it (or this view).
    virtual void handlePress(Touch* touch, Widget* sender);
    virtual void handleMove(Touch* touch, Widget* sender);
    virtual void handleRelease(Touch* touch, Widget* sender);
    virtual void handleCancel(Touch* touch, Widget* sender);
    // After a drag ends: bounce back, glide, or (page views) settle on a page.
    virtual void startAfterDragMotion();
    // Called when an automatic scroll reaches its end.
    virtual void onAutoScrollEnded() {}
    // Inner container bounds: positions between min and max keep the view filled.
    Vec2 minPosition() const;
    Vec2 maxPosition() const;
    Vec2 clampPosition(Vec2 p) const;
    bool isOutOfBounds() const;
    void moveInner(Vec2 delta, bool withResistance);
    void startAutoScrollTo(Vec2 innerPos, float time, bool attenuated);
    void fire(EventType t);
    void updateScrollBars();
    Vec2 dragVelocity() const;
    Vec2 axisMask() const;

    Ptr<Widget> inner_;
    Ptr<ScrollBar> barV_, barH_;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool inertia_ = true;
    bool scrollBarEnabled_ = true;
    bool clipping_ = true;
    ScrollCallback scrollCallback_;

    // Current gesture.
    int touchId_ = -1;
    bool dragging_ = false;
    bool dragged_ = false;  // this touch became a drag at some point
    Vec2 touchStart_, touchPrev_;
    Ptr<Widget> touchedChild_;
    double time_ = 0;  // accumulated update time: timestamps for the drag velocity
    struct Sample {
        double t;
        Vec2 d;
    };
    std::deque<Sample> samples_;

    // Automatic motion: a timed scroll (code, bounce back, page settle) or an inertial glide.
    struct AutoScroll {
        bool active = false;
        bool glide = false;
        Vec2 from, to, velocity;
        float time = 0, elapsed = 0;
        bool attenuated = true;
    } auto_;
    float barIdle_ = 0;
};

}  // namespace eng
