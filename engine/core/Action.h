// Action.h: the base classes of actions: Action, FiniteTimeAction, ActionInterval, ActionInstant.
//
// An action changes its target over time. create() returns a raw pointer held only by the
// autorelease pool until the end of the frame; Node::runAction (or a containing action) takes
// the first lasting reference. Timing is exact: advance(dt) consumes time and returns what it
// did not use, so a Sequence hands the rest of a frame to its next part and every part ends on
// its end value (update(1)) in the frame its time runs out. update(t) maps progress t in [0, 1]
// onto the target (eases call it with eased t). clone() gives a fresh, not started copy.
#pragma once
#include "engine/core/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // The node the action is running on; null before start and after stop().
    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }

    virtual bool isDone() const { return done_; }
    virtual void startWithTarget(Node* target);
    // Called by the action manager when the action is done or stopped.
    virtual void stop();
    void step(float dt) { advance(dt); }
    // Consumes up to dt seconds; returns the seconds left unused (> 0 only once done).
    virtual double advance(double dt) = 0;
    virtual void update(float t) {}
    virtual Action* clone() const = 0;

protected:
    Action();
    // Puts a fresh action into the autorelease pool; create() functions return through it.
    template <class T>
    static T* pooled(T* a) {
        autoreleaseAction(a);
        return a;
    }
    static void autoreleaseAction(Action* a);

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
    bool done_ = false;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return static_cast<float>(duration_); }
    double getDurationExact() const { return duration_; }
    FiniteTimeAction* clone() const override = 0;

protected:
    double duration_ = 0;
};

// Time-based: elapsed time drives update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    double getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;

    // Tolerance for "time is up": frame deltas are floats and their sums fall a hair short.
    static constexpr double kEpsilon = 1e-5;

protected:
    void initWithDuration(double d) { duration_ = d > 0 ? d : 0; }
    double elapsed_ = 0;
};

// Immediate: runs once on its first advance and is done.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    double advance(double dt) override;
    // Runs the instant's effect (once per start, whatever t).
    void update(float t) override;
    ActionInstant* clone() const override = 0;

protected:
    virtual void execute() = 0;
    bool fired_ = false;
};

}  // namespace eng
