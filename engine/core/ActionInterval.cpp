// ActionInterval.cpp: the single-property interval actions.
#include "engine/core/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace eng {

namespace {
// Animates one property of a node from the value it has at start towards an end value. create()
// stores only the settings, startWithTarget() reads the node, and update() computes the value for
// time t from those stored values, so startWithTarget() must come first. Subclasses call their
// base start before deriving ends or deltas from what it read. Time may lie outside 0 to 1 under
// an ease, which is why colour and opacity results are rounded and clamped to 0..255 before they
// become bytes.
uint8_t clampByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

// ---- moves ----

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return pooled(a);
}
MoveBy* MoveBy::clone() const { return create(getDuration(), delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // prev_ must equal the current position, or the first update would take the difference for an
    // outside change.
    start_ = prev_ = target->getPosition();
    end_ = start_ + delta_;
    offset_ = Vec2();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since the last write is added to offset_. With start 0 and delta
    // 100, the half-way write is 50; if a drag then puts the node at 60, offset_ becomes 10 and
    // the move ends at 110.
    offset_ = offset_ + (target_->getPosition() - prev_);
    Vec2 p = (t == 1.0f ? end_ : start_ + delta_ * t) + offset_;
    target_->setPosition(p);
    // Remembers the position just written, so the next update does not count this action's own
    // step as an outside change.
    prev_ = p;
}

MoveTo* MoveTo::create(float duration, Vec2 position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->dest_ = position;
    return pooled(a);
}
MoveTo* MoveTo::clone() const { return create(getDuration(), dest_); }

void MoveTo::startWithTarget(Node* target) {
    // The base call fills start_, which the delta needs. end_ is then replaced by the destination
    // itself, since start_ + delta_ could be off by a rounding error.
    MoveBy::startWithTarget(target);
    delta_ = dest_ - start_;
    end_ = dest_;
}

// ---- scale ----

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return pooled(a);
}
ScaleTo* ScaleTo::clone() const { return create(getDuration(), endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start, not in create(), so the scale runs on from whatever the node shows by then.
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setScale(endX_, endY_);
        return;
    }
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->byX_ = sx;
    a->byY_ = sy;
    return pooled(a);
}
ScaleBy* ScaleBy::clone() const { return create(getDuration(), byX_, byY_); }

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The factors become absolute ends here, and ScaleTo::update does the rest: a scale of 2 with
    // factor 1.5 ends at 3.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// ---- rotate ----

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->dest_ = degrees;
    return pooled(a);
}
RotateTo* RotateTo::clone() const { return create(getDuration(), dest_); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // fmod keeps the sign, so 370 becomes 10 while -30 stays -30.
    start_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = dest_ - start_;
    // Whole turns are dropped first, then the rest is folded into -180..180. From 350 to 10 the
    // difference is -340, which becomes +20. A difference of exactly 180 keeps its sign and so its
    // direction.
    diff_ = std::fmod(diff_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

// A wrapped turn ends on start_ + diff_, such as 370 for a target of 10, which is the same
// direction on screen.
void RotateTo::update(float t) {
    if (!target_) return;
    // Land on the exact angle asked for when the short way did not wrap round.
    if (t == 1.0f && std::fabs(dest_ - start_ - diff_) < 1e-3f)
        target_->setRotation(dest_);
    else
        target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->by_ = degrees;
    return pooled(a);
}
RotateBy* RotateBy::clone() const { return create(getDuration(), by_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The angle is not reduced, so turning by 720 gives two full turns.
    start_ = target->getRotation();
}

// Each step is computed from the start angle, so a rotation set by other code meanwhile is
// overwritten, unlike with the moves.
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + by_ * t);
}

// ---- fades ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return pooled(a);
}
FadeTo* FadeTo::clone() const { return create(getDuration(), to_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // Fading from 200 to 255 at an eased time of 1.2 gives 266; without the clamp the byte would
    // wrap round to 10.
    target_->setOpacity(t == 1.0f ? to_ : clampByte(from_ + (float(to_) - float(from_)) * t));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    // Only the end is fixed. The fade starts at the node's current opacity, so a node already at
    // 255 shows no change.
    a->to_ = 255;
    return pooled(a);
}
FadeIn* FadeIn::clone() const { return create(getDuration()); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->to_ = 0;
    return pooled(a);
}
FadeOut* FadeOut::clone() const { return create(getDuration()); }

// ---- tints ----

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(duration);
    a->to_ = Color3B{r, g, b};
    return pooled(a);
}
TintTo* TintTo::clone() const { return create(getDuration(), to_.r, to_.g, to_.b); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setColor(to_);
        return;
    }
    // The channels are mixed independently, and the difference may be negative when a channel gets
    // darker.
    auto mix = [t](uint8_t a, uint8_t b) { return clampByte(a + (float(b) - float(a)) * t); };
    target_->setColor(Color3B{mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->initWithDuration(duration);
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return pooled(a);
}
TintBy* TintBy::clone() const { return create(getDuration(), dr_, dg_, db_); }

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // Adding to the start colour each time keeps the clamp from building up: 200 with a change of
    // 100 reaches 255 at t = 0.55 and stays there.
    target_->setColor(Color3B{clampByte(from_.r + dr_ * t), clampByte(from_.g + dg_ * t), clampByte(from_.b + db_ * t)});
}

// ---- delay ----

DelayTime* DelayTime::create(float duration) {
    // The duration is the only setting; no node property is read or written here.
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return pooled(a);
}
DelayTime* DelayTime::clone() const { return create(getDuration()); }

// ---- Bezier ----

namespace {
// Cubic Bezier for one coordinate. The weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and
// 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float duration, const ccBezierConfig& c) {
    auto* a = new BezierBy();
    a->initWithDuration(duration);
    a->config_ = c;
    return pooled(a);
}
BezierBy* BezierBy::clone() const { return create(getDuration(), config_); }

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = prev_ = target->getPosition();
    // Clears outside movement gathered in an earlier run, which start_ already contains.
    offset_ = Vec2();
}

void BezierBy::update(float t) {
    if (!target_) return;
    offset_ = offset_ + (target_->getPosition() - prev_);
    const ccBezierConfig& c = config_;
    // The curve starts at 0 because its points are relative to start_. At the end the configured
    // point is used directly, free of rounding.
    Vec2 rel = t == 1.0f ? c.endPosition
                         : Vec2(bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t),
                                bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t));
    Vec2 p = start_ + rel + offset_;
    target_->setPosition(p);
    prev_ = p;
}

BezierTo* BezierTo::create(float duration, const ccBezierConfig& c) {
    auto* a = new BezierTo();
    a->initWithDuration(duration);
    // Kept apart from config_, which each start overwrites with relative points. clone() can
    // therefore pass on the absolute ones even after a run.
    a->absolute_ = c;
    return pooled(a);
}
BezierTo* BezierTo::clone() const { return create(getDuration(), absolute_); }

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // start_ is known only after the base call. With the node at x = 10, an absolute end of 110
    // becomes a relative 100, and BezierBy::update then works unchanged.
    config_.controlPoint_1 = absolute_.controlPoint_1 - start_;
    config_.controlPoint_2 = absolute_.controlPoint_2 - start_;
    config_.endPosition = absolute_.endPosition - start_;
}

// ---- progress ----

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(duration);
    a->from_ = fromPercent;
    a->to_ = toPercent;
    return pooled(a);
}
ProgressFromTo* ProgressFromTo::clone() const { return create(getDuration(), from_, to_); }

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Without the flag the given start percentage stays in force, whatever the node shows.
    if (fromCurrent_) from_ = target->getPercentage();
}

void ProgressFromTo::update(float t) {
    if (target_) target_->setPercentage(t == 1.0f ? to_ : from_ + (to_ - from_) * t);
}

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(duration);
    a->to_ = percent;
    // Makes the start read the node's percentage. clone() goes through this create(), so copies
    // get the flag too.
    a->fromCurrent_ = true;
    return pooled(a);
}
ProgressTo* ProgressTo::clone() const { return create(getDuration(), to_); }

}  // namespace eng
