// Widget.h: base of the touchable UI nodes: hit testing, press state, touch callbacks and the
// hand-over of touches to an enclosing scroll view.
#pragma once
#include <functional>

#include "engine/core/Node.h"

namespace eng {

class Touch;
class Event;
class EventListenerTouchOneByOne;

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Ptr<Widget> create();
    ~Widget() override;
    const char* getClassName() const override { return "Widget"; }
    void onEnter() override;
    void onExit() override;
    // The dispatcher drops a node's listeners on cleanup; the next onEnter makes a new one.
    void cleanup() override;

    // A touch-enabled widget claims touches that begin inside it (and swallows them unless
    // told otherwise). Off by default; buttons and scroll views turn it on.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Pressed look (a touch is down inside).
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);
    // When on (the default) touches are also reported to the nearest enclosing widget, so a
    // scroll view can scroll when the finger drags across a button.
    void setPropagateTouchEvents(bool p) { propagate_ = p; }
    bool isPropagateTouchEvents() const { return propagate_; }

    void addTouchEventListener(TouchCallback cb) { touchCallback_ = std::move(cb); }
    void addClickEventListener(ClickCallback cb) { clickCallback_ = std::move(cb); }

    // World point inside this widget's rectangle, inside every clipping ancestor, and the
    // widget and its ancestors visible.
    virtual bool hitTest(Vec2 world) const;
    // True when the widget clips its children to its rectangle (scroll views).
    virtual bool clipsChildren() const { return false; }

    Vec2 getTouchBeganPosition() const { return beganPos_; }
    Vec2 getTouchMovePosition() const { return movePos_; }
    Vec2 getTouchEndPosition() const { return endPos_; }

    // An enclosing scroll view took over the touch: the widget gets CANCELED and no more
    // events for this touch.
    virtual void cancelTouch();
    // A descendant reports its touch; the default passes it further up.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

protected:
    Widget();
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Look changes; subclasses swap images or scale.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void updatePressLook();
    void propagateTouchEvent(TouchEventType type, Touch* touch);
    void fireTouchEvent(TouchEventType type);
    // A release inside the widget: ENDED, then the click callback.
    virtual void releaseUpEvent();
    Widget* parentWidget() const;
    void registerListener();
    void unregisterListener();

    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool propagate_ = true;
    bool claimed_ = false;   // our listener owns the current touch
    bool tracking_ = false;  // the current touch still reports to our callbacks
    Vec2 beganPos_, movePos_, endPos_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    Ptr<EventListenerTouchOneByOne> listener_;
};

}  // namespace eng
