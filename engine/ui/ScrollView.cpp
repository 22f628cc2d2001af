// ScrollView.cpp: drag, bounce, inertia and timed scrolling of the inner container.
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ScrollBar.h"

namespace eng {

namespace {

// Moves an inner container behind a fixed view, by finger or by program. Touches on the view
// itself and touches passed on by child widgets meet in handlePress, handleMove and handleRelease,
// which follow one finger through touchId_. On release, startAfterDragMotion hands the motion to
// auto_, and update steps it each frame as a decaying glide or a timed move. Callers use offsets
// from the top left, while the container's own position runs from minPosition up to zero. init has
// to come first, because nearly everything here works through inner_.
constexpr double kVelocityWindow = 0.1;  // seconds of drag that set the glide speed
// A glide keeps about 5% of its speed after one second. Starting at 600 it falls below
// kMinGlideSpeed after about 1.1 seconds, having covered roughly 190 units.
constexpr float kGlideDecay = 3.0f;       // per second, inside the bounds
constexpr float kOverDecay = 30.0f;       // per second, past a bound while bouncing
constexpr float kMinGlideSpeed = 20.0f;   // units per second
constexpr float kBarWidth = 4.0f;
constexpr float kBarMargin = 3.0f;
constexpr float kBarHideDelay = 0.5f;

// Starts fast and slows towards the end: half the time covers 0.875 of the way. 0 and 1 map to
// themselves, so moves start and end exactly.
float easeOutCubic(float t) {
    float u = 1 - t;
    return 1 - u * u * u;
}

}  // namespace

Ptr<ScrollView> ScrollView::create() {
    Ptr<ScrollView> v(new ScrollView());
    return v->init() ? v : nullptr;
}

ScrollView::ScrollView() { setAnchorPoint(Vec2(0, 0)); }

bool ScrollView::init() {
    inner_ = Widget::create();
    inner_->setAnchorPoint(Vec2(0, 0));
    inner_->setName("innerContainer");
    // The two-argument form: the others dispatch back to our overrides.
    Node::addChild(inner_.get(), 0);
    barV_ = ScrollBar::create();
    barH_ = ScrollBar::create();
    // The bars belong to the view and not to the content, so they stay put while it scrolls, drawn
    // above it.
    Node::addChild(barV_.get(), 1);
    Node::addChild(barH_.get(), 1);
    setTouchEnabled(true);
    // update carries the clock for drag speed, the automatic motion and the hiding of the bars;
    // without it none of them would run.
    scheduleUpdate();
    return true;
}

void ScrollView::describe(NodeFields& out) const {
    Widget::describe(out);
    Vec2 o = getScrollOffset();
    out["offset"] = std::to_string(o.x) + "," + std::to_string(o.y);
}

// The direction limits finger drags and chooses the bars. Jumps and scrolls made by program ignore
// it.
void ScrollView::setDirection(Direction d) {
    direction_ = d;
    updateScrollBars();
}

void ScrollView::setContentSize(const Size& s) {
    // Taken before the sizes change, because the vertical offset is relative to the top. inner_ is
    // still null if a size is set before init.
    Vec2 offset = inner_ ? getScrollOffset() : Vec2();
    Widget::setContentSize(s);
    if (!inner_) return;
    const Size& in = inner_->getContentSize();
    // The content only grows here, so it never becomes smaller than the view.
    inner_->setContentSize(Size(std::max(in.width, s.width), std::max(in.height, s.height)));
    jumpToOffset(offset);
}

void ScrollView::setInnerContainerSize(const Size& s) {
    Vec2 offset = getScrollOffset();
    // Requests smaller than the view are raised to its size on each axis.
    inner_->setContentSize(Size(std::max(s.width, size_.width), std::max(s.height, size_.height)));
    jumpToOffset(offset);
}

const Size& ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }
Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

// Neither clamps nor sends events; callers that need the bounds clamp first.
void ScrollView::setInnerContainerPosition(Vec2 p) {
    inner_->setPosition(p);
    updateScrollBars();
}

// Children go into the inner container so that they scroll with the content; the lookups and
// removals below search there too.
void ScrollView::addChild(Node* child) { inner_->addChild(child); }
void ScrollView::addChild(Node* child, int localZ) { inner_->addChild(child, localZ); }
void ScrollView::addChild(Node* child, int localZ, int tag) { inner_->addChild(child, localZ, tag); }
void ScrollView::addChild(Node* child, int localZ, const std::string& name) {
    inner_->addChild(child, localZ, name);
}
void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container and the bars are the view's own parts and cannot be removed through this
    // interface.
    if (child == inner_.get() || child == barV_.get() || child == barH_.get()) return;
    inner_->removeChild(child, cleanup);
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { inner_->removeAllChildrenWithCleanup(cleanup); }
Node* ScrollView::getChildByTag(int tag) const { return inner_->getChildByTag(tag); }
Node* ScrollView::getChildByName(const std::string& name) const { return inner_->getChildByName(name); }
const std::vector<Ptr<Node>>& ScrollView::getChildren() const { return inner_->getChildren(); }
size_t ScrollView::getChildrenCount() const { return inner_->getChildrenCount(); }

// The lowest allowed position, which shows the top and the right end of the content. A view of 200
// with content of 300 gives -100; content that fits gives 0, so it cannot move. The result is
// never above maxPosition, as std::clamp requires.
Vec2 ScrollView::minPosition() const {
    const Size& in = inner_->getContentSize();
    return {std::min(0.0f, size_.width - in.width), std::min(0.0f, size_.height - in.height)};
}

Vec2 ScrollView::maxPosition() const { return {0, 0}; }

Vec2 ScrollView::clampPosition(Vec2 p) const {
    Vec2 lo = minPosition(), hi = maxPosition();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

bool ScrollView::isOutOfBounds() const {
    Vec2 p = inner_->getPosition();
    Vec2 c = clampPosition(p);
    // The tolerance keeps rounding errors from counting as overscroll and starting a bounce.
    return std::fabs(p.x - c.x) > 0.01f || std::fabs(p.y - c.y) > 0.01f;
}

// With a view of 200 and content of 300, y = -100 is offset 0 (top) and y = 0 is offset 100
// (bottom). While content is pulled past an edge the offset goes below zero or above the maximum.
Vec2 ScrollView::getScrollOffset() const {
    Vec2 p = inner_->getPosition();
    return {-p.x, p.y - minPosition().y};
}

Vec2 ScrollView::getMaxScrollOffset() const {
    Vec2 lo = minPosition();
    return {-lo.x, -lo.y};
}

void ScrollView::jumpToOffset(Vec2 offset) {
    // A motion left active would overwrite the new position on the next update.
    stopAutoScroll();
    Vec2 p(-offset.x, minPosition().y + offset.y);
    setInnerContainerPosition(clampPosition(p));
}

void ScrollView::scrollToOffset(Vec2 offset, float time, bool attenuated) {
    Vec2 p = clampPosition(Vec2(-offset.x, minPosition().y + offset.y));
    // The target is clamped once, against the content size at the start of the scroll.
    if (time <= 0) {
        jumpToOffset(offset);
        return;
    }
    startAutoScrollTo(p, time, attenuated);
}

void ScrollView::scrollToTop(float time, bool attenuated) {
    scrollToOffset({getScrollOffset().x, 0}, time, attenuated);
}

void ScrollView::scrollToBottom(float time, bool attenuated) {
    scrollToOffset({getScrollOffset().x, getMaxScrollOffset().y}, time, attenuated);
}

void ScrollView::jumpToPercentVertical(float percent) {
    // 0 is the top and 100 the furthest offset: 50 percent of a maximum of 300 is 150. Content
    // that fits has a maximum of 0 and stays where it is.
    jumpToOffset({getScrollOffset().x, getMaxScrollOffset().y * std::clamp(percent, 0.0f, 100.0f) / 100});
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    jumpToOffset({getMaxScrollOffset().x * std::clamp(percent, 0.0f, 100.0f) / 100, getScrollOffset().y});
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    scrollToOffset({getScrollOffset().x, getMaxScrollOffset().y * std::clamp(percent, 0.0f, 100.0f) / 100},
                   time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    scrollToOffset({getMaxScrollOffset().x * std::clamp(percent, 0.0f, 100.0f) / 100, getScrollOffset().y},
                   time, attenuated);
}

// Ends the motion silently, without AUTOSCROLL_ENDED.
void ScrollView::stopAutoScroll() { auto_.active = false; }

void ScrollView::startAutoScrollTo(Vec2 innerPos, float time, bool attenuated) {
    // Starts from a fresh state so that nothing of an earlier glide or timed move carries over.
    // innerPos is a container position, not an offset, and is used unclamped.
    auto_ = AutoScroll{};
    auto_.active = true;
    auto_.from = inner_->getPosition();
    auto_.to = innerPos;
    // The minimum keeps update from dividing by zero.
    auto_.time = std::max(time, 1e-3f);
    auto_.attenuated = attenuated;
}

void ScrollView::setScrollBarEnabled(bool b) {
    scrollBarEnabled_ = b;
    updateScrollBars();
}

void ScrollView::fire(EventType t) {
    if (scrollCallback_) scrollCallback_(this, t);
}

// Factors that drag steps are multiplied by; NONE zeroes both axes, so the finger moves nothing.
Vec2 ScrollView::axisMask() const {
    switch (direction_) {
        case Direction::VERTICAL: return {0, 1};
        case Direction::HORIZONTAL: return {1, 0};
        case Direction::BOTH: return {1, 1};
        case Direction::NONE: break;
    }
    return {0, 0};
}

// Shared by finger drags and glides. The new position is stored before any event is sent, so
// callbacks read the new offset.
void ScrollView::moveInner(Vec2 delta, bool withResistance) {
    Vec2 p = inner_->getPosition();
    Vec2 lo = minPosition(), hi = maxPosition();
    auto axis = [&](float pos, float d, float mn, float mx) {
        // Without bounce the content can never leave its bounds.
        if (!bounce_) return std::clamp(pos + d, mn, mx);
        // Past a bound the content follows the finger at half speed.
        if (withResistance && ((pos > mx && d > 0) || (pos < mn && d < 0))) d *= 0.5f;
        // With a bound at 0, a position of 10 and a step of 8 give 14, while a step of -8 returns
        // at full speed to 2. The step that first crosses the bound is not halved.
        return pos + d;
    };
    Vec2 n(axis(p.x, delta.x, lo.x, hi.x), axis(p.y, delta.y, lo.y, hi.y));
    inner_->setPosition(n);
    // Reaching an edge.
    if (delta.y != 0 && n.y <= lo.y && p.y > lo.y) fire(EventType::SCROLL_TO_TOP);
    // Edge events need the old position strictly inside and the new one at or past the edge, so
    // resting on an edge or pulling further does not repeat them. y at its highest shows the
    // bottom of the content.
    if (delta.y != 0 && n.y >= hi.y && p.y < hi.y) fire(EventType::SCROLL_TO_BOTTOM);
    if (delta.x != 0 && n.x >= hi.x && p.x < hi.x) fire(EventType::SCROLL_TO_LEFT);
    if (delta.x != 0 && n.x <= lo.x && p.x > lo.x) fire(EventType::SCROLL_TO_RIGHT);
    if (!(n == p)) fire(EventType::SCROLLING);
    // Restarts the hide delay, so the bar update that follows makes the bars visible.
    barIdle_ = 0;
    updateScrollBars();
}

// Average speed over the last moments of the drag, in units per second. A finger that rests before
// lifting leaves no samples in the window and gives zero.
Vec2 ScrollView::dragVelocity() const {
    double from = time_ - kVelocityWindow;
    Vec2 sum;
    double first = -1;
    bool skippedFirst = false;
    for (const auto& s : samples_) {
        if (s.t < from) continue;
        if (first < 0) first = s.t;
        // The first sample's motion happened before the window began.
        if (!skippedFirst) {
            skippedFirst = true;
            continue;
        }
        sum = sum + s.d;
    }
    // The span runs from the first sample kept up to now. Samples at 0.92, 0.95 and 0.98 with
    // steps 4, 10 and 10, read at 1.00, give 20 / 0.08 = 250.
    double span = first < 0 ? 0 : time_ - first;
    // Samples are stamped with the frame clock, so those of a single frame may span no time at
    // all; that counts as no speed.
    if (span < 1e-4) return {};
    return sum * static_cast<float>(1.0 / span);
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!enabled_ || !touchEnabled_ || !isRunning()) return false;
    if (!hitTest(touch->getLocation())) return false;
    // Later events of the touch are acted on only while this is set, so a refused touch cannot
    // move the content.
    claimed_ = true;
    handlePress(touch, this);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (claimed_) handleMove(touch, this);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!claimed_) return;
    claimed_ = false;
    handleRelease(touch, this);
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (!claimed_) return;
    claimed_ = false;
    handleCancel(touch, this);
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // A disabled view does not scroll and leaves the event to the Widget handling.
    if (!enabled_ || !touchEnabled_) {
        Widget::interceptTouchEvent(type, sender, touch);
        return;
    }
    switch (type) {
        case TouchEventType::BEGAN: handlePress(touch, sender); break;
        case TouchEventType::MOVED: handleMove(touch, sender); break;
        case TouchEventType::ENDED: handleRelease(touch, sender); break;
        case TouchEventType::CANCELED: handleCancel(touch, sender); break;
    }
}

void ScrollView::handlePress(Touch* touch, Widget* sender) {
    if (touchId_ != -1 && touchId_ != touch->getID()) return;  // one finger scrolls
    touchId_ = touch->getID();
    // Touching moving content stops it where it is, even past an edge; the release then sends it
    // back.
    stopAutoScroll();
    // dragging_ ends with the release, but dragged_ lasts until the next press so that subclasses
    // can tell a tap from a drag.
    dragging_ = dragged_ = false;
    touchStart_ = touchPrev_ = touch->getLocation();
    touchedChild_ = sender != this ? sender : nullptr;
    // Steps of an earlier drag must not count towards the speed of this one.
    samples_.clear();
}

void ScrollView::handleMove(Touch* touch, Widget* sender) {
    if (touch->getID() != touchId_) return;
    Vec2 at = touch->getLocation();
    Vec2 mask = axisMask();
    if (!dragging_) {
        // Measured from the touch-down point in the view's own space, so the threshold follows the
        // view's scale. Only the part along the scroll direction counts, so sideways movement
        // never starts a drag in a vertical view.
        Vec2 d = convertToNodeSpace(at) - convertToNodeSpace(touchStart_);
        Vec2 along(d.x * mask.x, d.y * mask.y);
        if (along.length() > kDragThreshold) {
            dragging_ = dragged_ = true;
            // The drag takes the touch away from the child. The field is cleared first, so
            // whatever cancelTouch sets off finds it already empty, and the local keeps the widget
            // for the call.
            Ptr<Widget> child = touchedChild_;
            touchedChild_ = nullptr;
            if (child) child->cancelTouch();
            fire(EventType::SCROLLING_BEGAN);
        }
    }
    if (dragging_) {
        // The step runs from the previous event, not from the touch-down, so the content does not
        // leap by the threshold distance when a drag begins.
        Vec2 d = convertToNodeSpace(at) - convertToNodeSpace(touchPrev_);
        Vec2 along(d.x * mask.x, d.y * mask.y);
        moveInner(along, true);
        // The full finger step is kept, before any halving past an edge, and the oldest samples
        // are dropped beyond 64.
        samples_.push_back({time_, along});
        while (samples_.size() > 64) samples_.pop_front();
    }
    touchPrev_ = at;
}

void ScrollView::handleRelease(Touch* touch, Widget* sender) {
    if (touch->getID() != touchId_) return;
    // The touch state is cleared before events are sent, so a callback finds the gesture already
    // over.
    touchId_ = -1;
    touchedChild_ = nullptr;
    bool wasDragging = dragging_;
    dragging_ = false;
    if (wasDragging) fire(EventType::SCROLLING_ENDED);
    // The second case covers a press without a drag that stopped a bounce halfway.
    if (wasDragging || isOutOfBounds()) startAfterDragMotion();
}

// Goes through the virtual handleRelease, so a subclass that gives release a meaning of its own
// has to override this as well.
void ScrollView::handleCancel(Touch* touch, Widget* sender) { handleRelease(touch, sender); }

// Runs after a release and again when a glide ends past an edge. Returning to the bounds comes
// first, so content let go out of bounds never glides, whatever its speed.
void ScrollView::startAfterDragMotion() {
    if (isOutOfBounds()) {
        Vec2 p = inner_->getPosition();
        Vec2 lo = minPosition(), hi = maxPosition();
        if (p.y < lo.y) fire(EventType::BOUNCE_TOP);
        if (p.y > hi.y) fire(EventType::BOUNCE_BOTTOM);
        if (p.x > hi.x) fire(EventType::BOUNCE_LEFT);
        if (p.x < lo.x) fire(EventType::BOUNCE_RIGHT);
        startAutoScrollTo(clampPosition(p), kBounceBackTime, true);
        return;
    }
    if (!inertia_) return;
    Vec2 v = dragVelocity();
    // Too slow to be worth a glide: the content just stays, and no AUTOSCROLL_ENDED is sent.
    if (v.length() < kMinGlideSpeed) return;
    auto_ = AutoScroll{};
    auto_.active = true;
    auto_.glide = true;
    auto_.velocity = v;
}

void ScrollView::update(float dt) {
    time_ += dt;
    if (auto_.active) {
        if (auto_.glide) {
            Vec2 p = inner_->getPosition();
            Vec2 lo = minPosition(), hi = maxPosition();
            Vec2& v = auto_.velocity;
            auto decay = [&](float& vel, float pos, float mn, float mx) {
                bool out = pos < mn || pos > mx;
                // The exponential makes the slowdown independent of the frame rate: two steps of
                // 1/60 second slow it as much as one of 1/30. Past an edge the stronger decay
                // stops the content within a short distance.
                vel *= std::exp(-(out ? kOverDecay : kGlideDecay) * dt);
            };
            decay(v.x, p.x, lo.x, hi.x);
            decay(v.y, p.y, lo.y, hi.y);
            // No halving here, because the stronger decay already brakes a glide past an edge.
            moveInner(v * dt, false);
            p = inner_->getPosition();
            if (!bounce_) {
                // Without bounce an edge stops the glide on that axis.
                if (p.x <= lo.x || p.x >= hi.x) v.x = 0;
                if (p.y <= lo.y || p.y >= hi.y) v.y = 0;
            }
            if (v.length() < kMinGlideSpeed) {
                auto_.active = false;
                // The glide is switched off first, since this call starts the bounce back through
                // the same auto_. AUTOSCROLL_ENDED then waits until the bounce is over.
                if (isOutOfBounds()) startAfterDragMotion();
                else {
                    fire(EventType::AUTOSCROLL_ENDED);
                    onAutoScrollEnded();
                }
            }
        } else {
            auto_.elapsed += dt;
            float t = std::min(1.0f, auto_.elapsed / auto_.time);
            float e = auto_.attenuated ? easeOutCubic(t) : t;
            // Computed from the end points each time and not added up, so no error gathers. From
            // -100 to 0 in 0.3 seconds with easing, 0.15 seconds gives -12.5.
            Vec2 p = auto_.from + (auto_.to - auto_.from) * e;
            Vec2 before = inner_->getPosition();
            inner_->setPosition(p);
            if (!(p == before)) fire(EventType::SCROLLING);
            barIdle_ = 0;
            updateScrollBars();
            if (t >= 1) {
                // Cleared before the event, so a callback can start the next scroll without it
                // being switched off again.
                auto_.active = false;
                fire(EventType::AUTOSCROLL_ENDED);
                onAutoScrollEnded();
            }
        }
    }
    // A finger held still during a drag keeps the bars visible, as the idle time grows only when
    // nothing is in progress.
    if (!dragging_ && !auto_.active) {
        barIdle_ += dt;
        if (barIdle_ >= kBarHideDelay) {
            if (barV_->getOpacity() != 0) barV_->setOpacity(0);
            if (barH_->getOpacity() != 0) barH_->setOpacity(0);
        }
    }
}

void ScrollView::updateScrollBars() {
    // The bars do not exist before init.
    if (!barV_) return;
    const Size& in = inner_->getContentSize();
    Vec2 off = getScrollOffset(), maxOff = getMaxScrollOffset();
    // The half unit of slack keeps a bar from appearing for content that fits apart from rounding.
    bool showV = scrollBarEnabled_ && in.height > size_.height + 0.5f &&
                 (direction_ == Direction::VERTICAL || direction_ == Direction::BOTH);
    bool showH = scrollBarEnabled_ && in.width > size_.width + 0.5f &&
                 (direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH);
    barV_->setVisible(showV);
    barH_->setVisible(showH);
    // Jumps made by program do not reset the idle time, so they move the bars without bringing
    // them back into view.
    bool moving = barIdle_ < kBarHideDelay;
    if (showV) {
        float track = size_.height - 2 * kBarMargin;
        // The bar takes the visible share of the track but never less than 20 units. A view of 206
        // with content of 412 has a track of 200 and a bar of 100.
        float len = std::max(20.0f, track * size_.height / in.height);
        // Clamped so that the bar stays on its track while the content is pulled past an edge.
        float f = maxOff.y > 0 ? std::clamp(off.y / maxOff.y, 0.0f, 1.0f) : 0;
        barV_->setContentSize(Size(kBarWidth, len));
        // The offset grows downwards and y upwards, hence 1 - f: in the example above, halfway
        // down puts the bar at 3 + 50 = 53.
        barV_->setPosition(size_.width - kBarMargin - kBarWidth, kBarMargin + (track - len) * (1 - f));
        barV_->setOpacity(moving ? 255 : 0);
    }
    if (showH) {
        float track = size_.width - 2 * kBarMargin;
        float len = std::max(20.0f, track * size_.width / in.width);
        float f = maxOff.x > 0 ? std::clamp(off.x / maxOff.x, 0.0f, 1.0f) : 0;
        barH_->setContentSize(Size(len, kBarWidth));
        barH_->setPosition(kBarMargin + (track - len) * f, kBarMargin);
        barH_->setOpacity(moving ? 255 : 0);
    }
}

// Draws the content cut to the view in one of two ways, or without cutting when clipping is off,
// the view is hidden or the renderer is null.
void ScrollView::visit(Renderer& r, const AffineTransform& parentToWorld, bool parentDirty) {
    if (!clipping_ || !visible_ || r.isNull()) {
        Widget::visit(r, parentToWorld, parentDirty);
        return;
    }
    AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    Rect view(0, 0, size_.width, size_.height);
    // Both terms near zero means no rotation or skew. A quarter turn also fails this test and
    // takes the stencil path below.
    if (std::fabs(toWorld.b) < 1e-5f && std::fabs(toWorld.c) < 1e-5f) {
        // Unturned, the view is a rectangle of the frame: the renderer's scissor keeps exactly
        // the pixels a stencil of the view would, without an offscreen pass.
        r.pushScissor(toWorld, view);
        // The content on whole frame pixels: a frame scrolled from the last one is then that
        // one moved by whole rows, which the renderer can move instead of drawing again.
        const AffineTransform& v = r.getDesignToFrame();
        const AffineTransform inner = toWorld.concat(inner_->getNodeToParentTransform());
        const Vec2 off = r.getPixelOffset();
        // Where the container's origin falls in frame pixels, including the shift already pushed
        // by an enclosing view.
        const float fx = v.a * inner.tx + v.c * inner.ty + v.tx + off.x, fy = v.b * inner.tx + v.d * inner.ty + v.ty + off.y;
        // Shifts drawing by at most half a pixel: 10.3 moves by -0.3 and 10.6 by 0.4. The
        // container's real position is untouched, so rounding never builds up in the scroll.
        r.pushPixelOffset(Vec2(std::round(fx) - fx, std::round(fy) - fy));
        Widget::visit(r, parentToWorld, parentDirty);
        // Each push needs its pop before returning, or the shift and the scissor would also apply
        // to whatever is drawn next.
        r.popPixelOffset();
        r.popScissor();
        return;
    }
    // The content is drawn first and the view rectangle after it as the mask; the calls have to
    // stay in this order.
    r.beginClip();
    Widget::visit(r, parentToWorld, parentDirty);
    r.beginClipStencil(1.0f);
    TexQuad q;
    q.local = view;
    r.drawQuad(toWorld, q);
    r.endClip(1.0f, false);
}

}  // namespace eng
