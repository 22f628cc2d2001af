// ActionInstant.cpp: the instant actions.
#include "engine/core/ActionInstant.h"

#include "engine/core/Node.h"

namespace eng {

// Performs a single effect when execute() runs: a stored call, a visibility change, a new position
// or a removal. The create functions pass the new action through pooled(), and clone() goes
// through create() again with the same settings, so no running state is copied. Effects on a node
// read target_ at that moment and do nothing when it is null.
CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return pooled(a);
}
CallFunc* CallFunc::clone() const { return create(fn_); }
void CallFunc::execute() {
    // Calling an empty std::function would throw, so an action without a function does nothing.
    if (!fn_) return;
    // The call may stop this very action (and free it); run a copy.
    auto fn = fn_;
    fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return pooled(a);
}
CallFuncN* CallFuncN::clone() const { return create(fn_); }
void CallFuncN::execute() {
    if (!fn_) return;
    auto fn = fn_;
    fn(target_);
}

Show* Show::create() { return pooled(new Show()); }
Show* Show::clone() const { return create(); }
void Show::execute() {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return pooled(new Hide()); }
Hide* Hide::clone() const { return create(); }
void Hide::execute() {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return pooled(new ToggleVisibility()); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
void ToggleVisibility::execute() {
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(Vec2 pos) {
    auto* a = new Place();
    a->pos_ = pos;
    return pooled(a);
}
Place* Place::clone() const { return create(pos_); }
void Place::execute() {
    if (target_) target_->setPosition(pos_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return pooled(a);
}
RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }
void RemoveSelf::execute() {
    // When stepped from ActionManager::update, both the node and the action are held there, so
    // this removal cannot free them mid-call.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace eng
