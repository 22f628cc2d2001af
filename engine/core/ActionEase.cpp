// ActionEase.cpp: the easing curves.
#include "engine/core/ActionEase.h"

#include <cmath>

namespace eng {

namespace {
// Wraps an interval action and bends its sense of time while the duration stays that of the inner
// action. Each create builds the ease, takes over the inner action and fails with null if there is
// none; start and stop are then passed on to the inner action. For every step, update() turns the
// linear time into an eased one through ease() and hands that to the inner update(). Back and
// elastic curves leave the range 0 to 1 on the way, so inner actions must cope with times outside
// it.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;

// Four parabolas that meet at height 1. As 7.5625 is 2.75 squared, the first arc reaches 1 at t =
// 1/2.75; the second is 0.5/2.75 wide on each side of its middle, so it adds 0.25 to its floor of
// 0.75.
float bounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    initWithDuration(action->getDurationExact());
    return true;
}

// The inner action needs its own start on the same target, since it reads its start values from
// the node there.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The ends bypass ease() because some curves miss them: EaseExponentialIn gives 2^-10 at 0. Inner
// actions also compare with exactly 1.0f to write their end value.
void ActionEase::update(float t) { inner_->update(t <= 0 ? 0.0f : t >= 1 ? 1.0f : ease(t)); }

// clone() copies the inner action too, so the two eases never drive one shared inner action with a
// single start state.
#define ENG_DEFINE_EASE(Name, expr)                      \
    Name* Name::create(ActionInterval* action) {         \
        auto* e = new Name();                            \
        if (!e->initWithAction(action)) {                \
            delete e;                                    \
            return nullptr;                              \
        }                                                \
        return pooled(e);                                \
    }                                                    \
    Name* Name::clone() const { return create(inner_->clone()); } \
    float Name::ease(float t) const { return expr; }

// The rate must not be zero, because EaseOut uses 1 / rate_ as its exponent.
#define ENG_DEFINE_RATE_EASE(Name, expr)                         \
    Name* Name::create(ActionInterval* action, float rate) {     \
        auto* e = new Name();                                    \
        if (!e->initWithAction(action)) {                        \
            delete e;                                            \
            return nullptr;                                      \
        }                                                        \
        e->rate_ = rate;                                         \
        return pooled(e);                                        \
    }                                                            \
    Name* Name::clone() const { return create(inner_->clone(), rate_); } \
    float Name::ease(float t) const { return expr; }

// With rate 2, time 0.5 becomes 0.25 here and about 0.71 in EaseOut. The in-out forms squeeze one
// curve into each half and meet at 0.5.
ENG_DEFINE_RATE_EASE(EaseIn, std::pow(t, rate_))
ENG_DEFINE_RATE_EASE(EaseOut, std::pow(t, 1 / rate_))
ENG_DEFINE_RATE_EASE(EaseInOut, (t * 2 < 1) ? 0.5f * std::pow(t * 2, rate_)
                                            : 1.0f - 0.5f * std::pow(2 - t * 2, rate_))
ENG_DEFINE_EASE(EaseCubicActionIn, t * t * t)
ENG_DEFINE_EASE(EaseCubicActionOut, (t - 1) * (t - 1) * (t - 1) + 1)
ENG_DEFINE_EASE(EaseCubicActionInOut, (t * 2 < 1) ? 4 * t * t * t : 1 + 4 * (t - 1) * (t - 1) * (t - 1))
ENG_DEFINE_EASE(EaseQuadraticActionIn, t * t)
ENG_DEFINE_EASE(EaseQuadraticActionOut, -t * (t - 2))
ENG_DEFINE_EASE(EaseQuadraticActionInOut, (t * 2 < 1) ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t))
ENG_DEFINE_EASE(EaseSineIn, 1 - std::cos(t * kPi / 2))
ENG_DEFINE_EASE(EaseSineOut, std::sin(t * kPi / 2))
ENG_DEFINE_EASE(EaseSineInOut, -0.5f * (std::cos(kPi * t) - 1))
ENG_DEFINE_EASE(EaseBackIn, t * t * ((kBack + 1) * t - kBack))
ENG_DEFINE_EASE(EaseBackOut, (t - 1) * (t - 1) * ((kBack + 1) * (t - 1) + kBack) + 1)
ENG_DEFINE_EASE(EaseBackInOut,
                (t * 2 < 1) ? 0.5f * (2 * t) * (2 * t) * ((kBack * 1.525f + 1) * 2 * t - kBack * 1.525f)
                            : 0.5f * ((2 * t - 2) * (2 * t - 2) * ((kBack * 1.525f + 1) * (2 * t - 2) + kBack * 1.525f) + 2))
ENG_DEFINE_EASE(EaseExponentialIn, std::pow(2.0f, 10 * (t - 1)))
ENG_DEFINE_EASE(EaseExponentialOut, 1 - std::pow(2.0f, -10 * t))
ENG_DEFINE_EASE(EaseBounceOut, bounce(t))

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* e = new EaseElasticOut();
    if (!e->initWithAction(action)) {
        delete e;
        return nullptr;
    }
    // ease() divides by the period, so zero or a negative value falls back to the default.
    e->period_ = period > 0 ? period : 0.3f;
    return pooled(e);
}

EaseElasticOut* EaseElasticOut::clone() const { return create(inner_->clone(), period_); }

float EaseElasticOut::ease(float t) const {
    // The quarter-period shift makes the sine -1 at t = 0, so the curve starts at 0. With period
    // 0.3 it first crosses 1 at 0.075 and stands near 1.35 at 0.15.
    float s = period_ / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period_) + 1;
}

}  // namespace eng
