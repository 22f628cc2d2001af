// Action.cpp: the base timing of interval and instant actions.
#include "engine/core/Action.h"

#include "engine/core/AutoreleasePool.h"

namespace eng {

Action::Action() = default;

void Action::autoreleaseAction(Action* a) { AutoreleasePool::getInstance().add(a); }

void Action::startWithTarget(Node* target) {
    target_ = originalTarget_ = target;
    done_ = false;
}

void Action::stop() { target_ = nullptr; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

double ActionInterval::advance(double dt) {
    if (done_) return dt;
    if (dt < 0) dt = 0;
    elapsed_ += dt;
    if (elapsed_ + kEpsilon >= duration_) {
        double left = elapsed_ > duration_ ? elapsed_ - duration_ : 0.0;
        elapsed_ = duration_;
        // Done before the last update, so a part that restarts or stops us from inside the
        // update sees a finished action.
        done_ = true;
        update(1.0f);
        return left;
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    fired_ = false;
}

double ActionInstant::advance(double dt) {
    if (done_) return dt;
    done_ = true;
    update(1.0f);
    return dt < 0 ? 0 : dt;
}

void ActionInstant::update(float) {
    if (fired_) return;
    fired_ = true;
    execute();
}

}  // namespace eng
