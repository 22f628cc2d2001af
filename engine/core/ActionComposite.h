// ActionComposite.h: actions made of actions: Sequence, Spawn, Repeat, RepeatForever.
//
// A Sequence starts each part when the previous one ends, handing it the rest of the frame's
// time, and finishes each part on its end value; instants inside fire as their moment is
// passed, once. A Spawn runs its parts together and lasts as long as the longest. Under an
// ease the parts see eased time (overshoot goes to the last part of a Sequence).
#pragma once
#include <initializer_list>
#include <vector>

#include "engine/core/Action.h"

namespace eng {

class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> parts);
    static Sequence* create(const std::vector<FiniteTimeAction*>& parts);
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    std::vector<Ptr<FiniteTimeAction>> parts_;
    std::vector<double> starts_;
    int current_ = -1;
    bool currentFinished_ = false;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> parts);
    static Spawn* create(const std::vector<FiniteTimeAction*>& parts);
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    std::vector<Ptr<FiniteTimeAction>> parts_;
    std::vector<bool> finished_;
};

// Runs the action `times` times back to back.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    Ptr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned count_ = 0;
};

// Restarts the action whenever it ends, carrying leftover time; never done.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    Ptr<ActionInterval> inner_;
};

}  // namespace eng
