// ActionManager.cpp: entries per target in first-use order; removals are deferred while ticking.
#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace eng {

// Keeps one entry per target, reachable both through a map for lookup and through a list that
// fixes the stepping order. Adding an action fills a slot and starts it at once; update() steps
// the slots and removes those that are done. Removal empties the slot and stops the action, but
// slots and entries are erased only by sweep(), which waits until no tick is running. Indices and
// entry pointers thus stay valid while actions add or remove others.
ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = entries_.find(target);
    return it == entries_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // One action object runs on one node at a time; run a clone() on a second node.
    if (action->getTarget() && action->getTarget() != target) return;
    Entry* e = find(target);
    if (!e) {
        e = new Entry;
        e->target = target;
        e->paused = paused;
        entries_[target] = e;
        order_.push_back(e);
    }
    for (auto& s : e->slots)
        if (s.action.get() == action) return;  // already running here
    Slot s;
    s.action = action;
    // Tags an action born during a tick so that update() skips it until the next one. Outside a
    // tick 0 is used, which never matches, as tick_ is at least 1 in update().
    s.bornTick = updating_ ? tick_ : 0;
    e->slots.push_back(s);
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::removeSlot(Entry* e, size_t i) {
    // Emptying the slot before stop() means a nested removal cannot stop the action twice; the
    // local reference keeps it alive until the end.
    Ptr<Action> a = std::move(e->slots[i].action);
    e->slots[i].action = nullptr;
    if (!a) return;
    --e->live;
    a->stop();
    if (e->live == 0) {
        // The entry leaves the map at once, so an action added later in this tick gets a fresh
        // entry at the end of the order. The old one stays in order_ until the sweep deletes it.
        e->removed = true;
        entries_.erase(e->target);
    }
    needSweep_ = true;
}

void ActionManager::sweepIfIdle() {
    if (!updating_ && needSweep_) sweep();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* t = action->getOriginalTarget();
    Entry* e = find(t);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i].action.get() == action) {
            removeSlot(e, i);
            break;
        }
    sweepIfIdle();
}

void ActionManager::removeAllActions() {
    // A copy is needed because each removal may sweep and change order_.
    std::vector<Node*> targets;
    for (Entry* e : order_)
        if (!e->removed) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size() && !e->removed; ++i)
        if (e->slots[i].action) removeSlot(e, i);
    sweepIfIdle();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    // Only the first match in running order is removed.
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i].action && e->slots[i].action->getTag() == tag) {
            removeSlot(e, i);
            break;
        }
    sweepIfIdle();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size() && !e->removed; ++i)
        if (e->slots[i].action && e->slots[i].action->getTag() == tag) removeSlot(e, i);
    sweepIfIdle();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = find(target);
    if (!e) return nullptr;
    for (auto& s : e->slots)
        if (s.action && s.action->getTag() == tag) return s.action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    return e ? e->live : 0;
}

size_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const {
    Entry* e = find(target);
    if (!e) return 0;
    size_t n = 0;
    for (auto& s : e->slots)
        if (s.action && s.action->getTag() == tag) ++n;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& [t, e] : entries_) n += e->live;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    // Without an entry nothing is remembered; a later addAction() then goes by its own paused
    // argument.
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    Entry* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    ++tick_;
    updating_ = true;
    // Targets added during the tick lie beyond this count and wait for the next one.
    size_t n = order_.size();
    for (size_t ei = 0; ei < n; ++ei) {
        Entry* e = order_[ei];
        if (e->removed || e->paused) continue;
        // The target stays alive while its actions run, even if one of them removes it.
        Ptr<Node> keep(e->target);
        // The size is read again each round, and slots are reached by index, since a started
        // action may grow the vector and move its slots.
        for (size_t i = 0; i < e->slots.size() && !e->removed && !e->paused; ++i) {
            if (!e->slots[i].action || e->slots[i].bornTick == tick_) continue;
            Ptr<Action> a = e->slots[i].action;
            a->step(dt);
            // The step may have removed this action or its whole entry, so the slot is compared
            // again before removal.
            if (a->isDone() && !e->removed && i < e->slots.size() && e->slots[i].action == a)
                removeSlot(e, i);
        }
    }
    // Must be cleared before sweeping, now that no loop holds an index or entry.
    updating_ = false;
    if (needSweep_) sweep();
}

void ActionManager::sweep() {
    needSweep_ = false;
    for (Entry* e : order_)
        if (!e->removed)
            e->slots.erase(std::remove_if(e->slots.begin(), e->slots.end(),
                                          [](const Slot& s) { return !s.action; }),
                           e->slots.end());
    // A partition keeps the removed pointers intact at the back for deletion, and the order of the
    // living targets is preserved.
    auto dead = std::stable_partition(order_.begin(), order_.end(), [](Entry* e) { return !e->removed; });
    for (auto it = dead; it != order_.end(); ++it) delete *it;
    order_.erase(dead, order_.end());
}

}  // namespace eng

