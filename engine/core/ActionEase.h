// ActionEase.h: eases: wrap an interval action and reshape its time. Every ease maps 0 to 0
// and 1 to 1 exactly, so the inner action lands on its end value.
#pragma once
#include "engine/core/Action.h"

namespace eng {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }
    // The eased time for t in (0, 1).
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);
    Ptr<ActionInterval> inner_;
};

// Declares an ease class whose shape needs no parameter.
#define ENG_DECLARE_EASE(Name)                          \
    class Name : public ActionEase {                    \
    public:                                             \
        static Name* create(ActionInterval* action);    \
        Name* clone() const override;                   \
        float ease(float t) const override;             \
    };

// Declares an ease class with a rate (the exponent of in/out/in-out).
#define ENG_DECLARE_RATE_EASE(Name)                              \
    class Name : public ActionEase {                             \
    public:                                                      \
        static Name* create(ActionInterval* action, float rate); \
        Name* clone() const override;                            \
        float ease(float t) const override;                      \
        float getRate() const { return rate_; }                  \
                                                                 \
    protected:                                                   \
        float rate_ = 2;                                         \
    };

ENG_DECLARE_RATE_EASE(EaseIn)
ENG_DECLARE_RATE_EASE(EaseOut)
ENG_DECLARE_RATE_EASE(EaseInOut)
ENG_DECLARE_EASE(EaseCubicActionIn)
ENG_DECLARE_EASE(EaseCubicActionOut)
ENG_DECLARE_EASE(EaseCubicActionInOut)
ENG_DECLARE_EASE(EaseQuadraticActionIn)
ENG_DECLARE_EASE(EaseQuadraticActionOut)
ENG_DECLARE_EASE(EaseQuadraticActionInOut)
ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)
ENG_DECLARE_EASE(EaseBackIn)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBackInOut)
ENG_DECLARE_EASE(EaseExponentialIn)
ENG_DECLARE_EASE(EaseExponentialOut)
ENG_DECLARE_EASE(EaseBounceOut)

// Springs past the end and settles; period in units of the duration (default 0.3).
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
    float ease(float t) const override;

protected:
    float period_ = 0.3f;
};

#undef ENG_DECLARE_EASE
#undef ENG_DECLARE_RATE_EASE

}  // namespace eng
