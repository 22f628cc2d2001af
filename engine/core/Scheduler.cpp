// Scheduler.cpp: timers in a vector (run order) indexed by (target, key); removal is deferred
// to the end of a tick so callbacks may unschedule anything.
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/MainQueue.h"
#include "engine/core/Node.h"

namespace eng {

namespace {
// Frame deltas are floats; sums of them fall a hair short of round intervals.
constexpr double kEps = 1e-5;
}  // namespace

// An empty callback is ignored, so a timer already held under the same key and target carries on.
// Negative intervals and delays count as 0.
void Scheduler::schedule(Callback cb, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!cb) return;
    auto t = std::make_shared<Timer>();
    t->cb = std::move(cb);
    t->target = target;
    t->key = key;
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    // With no delay the first run waits one full interval: interval 2 and delay 0 fires first at 2
    // seconds, not at once.
    t->useDelay = delay > 0;
    // update raises tick_ before its loops, so ticks count from 1 and 0 never matches the skip
    // test there: a timer made between ticks takes part in the very next one.
    t->bornTick = updating_ ? tick_ : 0;
    if (paused) paused_.insert(target);

    auto k = std::make_pair(target, key);
    auto it = byKey_.find(k);
    if (it != byKey_.end()) {
        // Replace in place: same run order, and the old object stays alive for a callback
        // that is running it right now.
        std::shared_ptr<Timer> old = it->second;
        // The flag ends a catch-up loop in update that is still running the old timer.
        // timersPerTarget_ needs no change, since one live timer takes the place of another.
        old->removed = true;
        for (auto& slot : timers_)
            if (slot == old) {
                slot = t;
                break;
            }
        it->second = t;
        return;
    }
    byKey_.emplace(k, t);
    timers_.push_back(t);
    ++timersPerTarget_[target];
}

// Clears the index entry and the per-target count at once, so isScheduled, timerCount and a new
// schedule see the timer as gone even while its slot in timers_ remains.
void Scheduler::removeTimer(const std::shared_ptr<Timer>& t) {
    if (t->removed) return;
    t->removed = true;
    byKey_.erase(std::make_pair(t->target, t->key));
    auto c = timersPerTarget_.find(t->target);
    if (c != timersPerTarget_.end() && --c->second <= 0) timersPerTarget_.erase(c);
    // update walks timers_ by index, so erasing during a tick would shift the later timers and
    // make the loop skip one.
    if (updating_)
        needSweep_ = true;
    else
        timers_.erase(std::find(timers_.begin(), timers_.end(), t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = byKey_.find(std::make_pair(target, key));
    if (it == byKey_.end()) return;
    // Holds its own reference, because removeTimer erases the map entry that "it" points to and
    // still uses the timer afterwards.
    std::shared_ptr<Timer> t = it->second;
    removeTimer(t);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (timersPerTarget_.count(target)) {
        // Gathered first, because removeTimer outside a tick erases from timers_ and would break a
        // loop over it.
        std::vector<std::shared_ptr<Timer>> mine;
        for (auto& t : timers_)
            if (t->target == target && !t->removed) mine.push_back(t);
        for (auto& t : mine) removeTimer(t);
    }
    // The cast pointer is only compared with the hooks' nodes, never dereferenced.
    unscheduleUpdate(static_cast<Node*>(target));
    paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    std::vector<std::shared_ptr<Timer>> all;
    for (auto& t : timers_)
        if (!t->removed) all.push_back(t);
    for (auto& t : all) removeTimer(t);
    for (auto& h : hooks_) h.removed = true;
    if (updating_)
        needSweep_ = true;
    else
        hooks_.clear();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    // Already false inside a timer's last callback, since fire removes the timer before calling
    // it.
    return byKey_.count(std::make_pair(target, key)) != 0;
}

void Scheduler::pauseTarget(void* target) { paused_.insert(target); }
void Scheduler::resumeTarget(void* target) { paused_.erase(target); }
bool Scheduler::isTargetPaused(void* target) const { return paused_.count(target) != 0; }

void Scheduler::scheduleUpdate(Node* node, int priority, bool paused) {
    if (!node) return;
    for (auto& h : hooks_)
        if (h.node == node && !h.removed) {
            // A hook with the same priority is left untouched, and the paused argument is then not
            // applied. Another priority retires the old hook and inserts a new one at its sorted
            // place.
            if (h.priority == priority) return;
            h.removed = true;
            needSweep_ = true;
        }
    if (paused) paused_.insert(node);
    Hook h;
    h.node = node;
    h.priority = priority;
    h.bornTick = updating_ ? tick_ : 0;
    // Stable: after every hook of the same or lower priority.
    auto pos = std::upper_bound(hooks_.begin(), hooks_.end(), priority,
                                [](int p, const Hook& o) { return p < o.priority; });
    hooks_.insert(pos, h);
    if (!updating_ && needSweep_) sweep();
}

void Scheduler::unscheduleUpdate(Node* node) {
    bool any = false;
    for (auto& h : hooks_)
        if (h.node == node && !h.removed) h.removed = any = true;
    if (!any) return;
    if (updating_)
        needSweep_ = true;
    else
        hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.removed; }),
                     hooks_.end());
}

bool Scheduler::isUpdateScheduled(Node* node) const {
    for (auto& h : hooks_)
        if (h.node == node && !h.removed) return true;
    return false;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) { MainQueue::post(std::move(fn)); }

// Counts the index rather than timers_, which can still hold removed timers until the sweep.
size_t Scheduler::timerCount() const { return byKey_.size(); }

void Scheduler::fire(const std::shared_ptr<Timer>& t, float dt) {
    ++t->runs;
    // With repeat 2, runs reaches 3 on the third call and 3 > 2 makes it the last; repeat 0 ends
    // after one run.
    bool last = t->repeat != REPEAT_FOREVER && t->runs > t->repeat;
    // A finished timer is gone before its last call, so the callback may schedule the same
    // key again.
    if (last) removeTimer(t);
    t->cb(dt);
}

void Scheduler::update(float rawDt) {
    float dt = rawDt * timeScale_;
    ++tick_;
    updating_ = true;

    for (size_t i = 0; i < hooks_.size(); ++i) {
        // Works on a copy, because the node's update may add a hook and reallocate hooks_.
        Hook h = hooks_[i];
        if (h.removed || h.bornTick == tick_ || paused_.count(h.node)) continue;
        h.node->update(dt);
    }

    // Timers appended by callbacks lie beyond n and wait for the next tick; one replaced in its
    // slot is caught by the bornTick test.
    size_t n = timers_.size();
    for (size_t i = 0; i < n && i < timers_.size(); ++i) {
        // This reference keeps the timer and its callback alive while it runs, even if the
        // callback unschedules or replaces it.
        std::shared_ptr<Timer> t = timers_[i];
        if (t->removed || t->bornTick == tick_ || paused_.count(t->target)) continue;
        t->elapsed += dt;
        if (t->useDelay) {
            if (t->elapsed + kEps < t->delay) continue;
            // With delay 0.5, interval 1 and a tick of 1.75, the delayed run leaves 1.25; the loop
            // below then fires once more and keeps 0.25.
            t->elapsed = std::max(0.0, t->elapsed - t->delay);
            t->useDelay = false;
            fire(t, static_cast<float>(t->delay));
            if (t->removed) continue;
            // The rest of this tick counts towards the next interval.
            if (t->interval <= 0) {
                // Ends the timer's turn here, or an every-tick timer would fire twice in the tick
                // that ends its delay.
                t->elapsed = 0;
                continue;
            }
        }
        if (t->interval <= 0) {
            t->elapsed = 0;
            fire(t, dt);
            continue;
        }
        // Catch up when one tick spans several intervals, but never loop without end.
        for (int guard = 0; guard < 1000 && !t->removed && t->elapsed + kEps >= t->interval; ++guard) {
            // kEps lets a timer fire slightly early, so the difference can fall just below zero
            // and is clamped. After 1000 runs in one tick, the time left stays in elapsed for the
            // next.
            t->elapsed = std::max(0.0, t->elapsed - t->interval);
            fire(t, static_cast<float>(t->interval));
        }
    }

    updating_ = false;
    if (needSweep_) sweep();
}

// Runs only outside the loops of update. remove_if keeps the order of what remains, so timers hold
// their run order and hooks stay sorted by priority, as upper_bound in scheduleUpdate requires.
void Scheduler::sweep() {
    needSweep_ = false;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::shared_ptr<Timer>& t) { return t->removed; }),
                  timers_.end());
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.removed; }),
                 hooks_.end());
}

}  // namespace eng
