// Widget.cpp: touch claiming, press state and hand-over to enclosing widgets.
#include "engine/ui/Widget.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"

namespace eng {

// Carries a touch from the dispatcher's listener to the widget's own callbacks while reporting it
// to enclosing widgets. A touch that begins inside sets claimed_, which lets later events in, and
// tracking_, which lets them reach the callbacks. Enclosing widgets hear each event first and may
// call cancelTouch, which clears only tracking_: the widget falls silent but still passes the
// touch up. highlighted_ follows the finger and helps decide between a click and a cancel on
// release.
Ptr<Widget> Widget::create() {
    Ptr<Widget> w(new Widget());
    return w->init() ? w : nullptr;
}

Widget::Widget() {
    // Tints and fades of a widget apply to its images and title.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Widget::~Widget() = default;

void Widget::onEnter() {
    Node::onEnter();
    // The listener survives a plain exit and is forgotten only in cleanup, so the check prevents a
    // second registration on re-entry.
    if (touchEnabled_ && !listener_) registerListener();
}

// The touch is dropped without a CANCELED callback; only the pressed look is undone.
void Widget::onExit() {
    // A touch in progress will never end for us: forget it.
    claimed_ = false;
    tracking_ = false;
    if (highlighted_) setHighlighted(false);
    Node::onExit();
}

void Widget::cleanup() {
    Node::cleanup();
    listener_ = nullptr;
}

void Widget::registerListener() {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher) return;
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow_);
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    listener_ = l;
    dispatcher->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void Widget::unregisterListener() {
    if (!listener_) return;
    if (auto* dispatcher = Director::getInstance()->getEventDispatcher())
        dispatcher->removeEventListener(listener_.get());
    listener_ = nullptr;
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        registerListener();
    } else {
        unregisterListener();
        claimed_ = tracking_ = false;
    }
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) {
        // claimed_ stays set, so a touch in progress still reaches enclosing widgets although this
        // one's callbacks get nothing more.
        tracking_ = false;
        // Set directly, because setHighlighted would show the normal or pressed look a second
        // time; updatePressLook below runs once for the final state.
        highlighted_ = false;
    }
    updatePressLook();
}

void Widget::setHighlighted(bool h) {
    if (highlighted_ == h) return;
    highlighted_ = h;
    updatePressLook();
}

void Widget::updatePressLook() {
    // Disabled wins over pressed, so highlighting a disabled widget does not change its look.
    if (!enabled_) onPressStateChangedToDisabled();
    else if (highlighted_) onPressStateChangedToPressed();
    else onPressStateChangedToNormal();
}

bool Widget::hitTest(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    if (!Rect(0, 0, size_.width, size_.height).containsPoint(local)) return false;
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (n == this) continue;
        auto* w = dynamic_cast<const Widget*>(n);
        // A button scrolled out of its view's frame still has a rectangle there; this test keeps
        // it from taking touches where it is not drawn.
        if (w && w->clipsChildren()) {
            Vec2 p = w->convertToNodeSpace(world);
            const Size& s = w->getContentSize();
            if (!Rect(0, 0, s.width, s.height).containsPoint(p)) return false;
        }
    }
    return true;
}

Widget* Widget::parentWidget() const {
    for (Node* n = parent_; n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    return nullptr;
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    if (!propagate_) return;
    if (Widget* p = parentWidget()) p->interceptTouchEvent(type, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!propagate_) return;
    // The sender is passed on unchanged, so a scroll view several levels up learns which widget
    // claimed the touch and can cancel it. A widget with propagation off ends the chain here.
    if (Widget* p = parentWidget()) p->interceptTouchEvent(type, sender, touch);
}

void Widget::fireTouchEvent(TouchEventType type) {
    if (touchCallback_) touchCallback_(this, type);
}

void Widget::releaseUpEvent() {
    fireTouchEvent(TouchEventType::ENDED);
    if (clickCallback_) clickCallback_(this);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (!enabled_ || !touchEnabled_ || !isRunning()) return false;
    Vec2 at = touch->getLocation();
    if (!hitTest(at)) return false;
    Ptr<Widget> keep(this);  // a callback may remove us
    claimed_ = true;
    tracking_ = true;
    beganPos_ = movePos_ = at;
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    // An enclosing widget may have cancelled the touch during the report above. The touch is still
    // claimed, so later events keep flowing upwards.
    if (tracking_) fireTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (!claimed_) return;
    Ptr<Widget> keep(this);
    movePos_ = touch->getLocation();
    propagateTouchEvent(TouchEventType::MOVED, touch);
    if (!tracking_) return;
    // Sliding out only drops the pressed look; sliding back in restores it, and the touch can
    // still click.
    setHighlighted(hitTest(movePos_));
    fireTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (!claimed_) return;
    Ptr<Widget> keep(this);
    claimed_ = false;
    endPos_ = touch->getLocation();
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // If an enclosing widget cancelled the touch, CANCELED has already been sent, and neither
    // ENDED nor a click may follow.
    if (!tracking_) return;
    tracking_ = false;
    // Both tests count: the last move must have been inside as well as the release point. It is
    // read before the next line clears highlighted_.
    bool inside = highlighted_ && hitTest(endPos_);
    setHighlighted(false);
    if (inside) releaseUpEvent();
    else fireTouchEvent(TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (!claimed_) return;
    Ptr<Widget> keep(this);
    claimed_ = false;
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    fireTouchEvent(TouchEventType::CANCELED);
}

void Widget::cancelTouch() {
    if (!tracking_) return;
    // Cleared before the callback, so a repeated call returns early and the widget gets one
    // CANCELED per touch.
    tracking_ = false;
    setHighlighted(false);
    fireTouchEvent(TouchEventType::CANCELED);
}

}  // namespace eng
