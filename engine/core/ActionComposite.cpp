// ActionComposite.cpp: sequence, spawn and repeats.
#include "engine/core/ActionComposite.h"

#include <algorithm>

namespace eng {

namespace {
// Combines child actions into one timed action. Sequence, Spawn and Repeat turn progress t into
// seconds T and drive their children through startWithTarget, update and stop, not advance, so a
// child's own elapsed time plays no part. RepeatForever instead passes frame time to its child's
// advance. A child may stop the whole composite from inside its update, which clears target_, so
// the loops test target_ again before going on.
constexpr double kEps = ActionInterval::kEpsilon;
}

// ---- Sequence ----

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> parts) {
    return create(std::vector<FiniteTimeAction*>(parts));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& parts) {
    auto* s = new Sequence();
    double t = 0;
    for (auto* p : parts) {
        if (!p) continue;
        s->parts_.emplace_back(p);
        // Start times stay index-matched with parts_, since null entries are skipped in both:
        // lengths 1, 0 and 2 give starts 0, 1 and 1.
        s->starts_.push_back(t);
        t += p->getDurationExact();
    }
    s->initWithDuration(t);
    return pooled(s);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> c;
    for (auto& p : parts_) c.push_back(p->clone());
    return create(c);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Index -1 with the finished flag set makes the first update start part 0. Each later part
    // starts only after the previous one got update(1), so it sees the target in that end state.
    current_ = -1;
    currentFinished_ = true;
}

void Sequence::stop() {
    // Finished parts were already stopped in update and later ones never started, so only a part
    // in mid-run needs stopping.
    if (current_ >= 0 && !currentFinished_) parts_[current_]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!target_) return;
    int n = static_cast<int>(parts_.size());
    double T = t >= 1.0f && t <= 1.0f ? duration_ : t * duration_;
    while (true) {
        if (currentFinished_) {
            if (current_ + 1 >= n) return;
            ++current_;
            currentFinished_ = false;
            parts_[current_]->startWithTarget(target_);
        }
        FiniteTimeAction* part = parts_[current_].get();
        double s = starts_[current_], d = part->getDurationExact();
        bool last = current_ == n - 1;
        // A zero-length part ends once T reaches its start. A timed last part ends only at exactly
        // t == 1, so eased values above 1 still reach it.
        bool ends = d <= 0 ? T + kEps >= s : (last ? t == 1.0f : T + kEps >= s + d);
        if (ends) {
            part->update(1.0f);
            if (!target_) return;  // the part stopped us (RemoveSelf, a call that stops actions)
            part->stop();
            currentFinished_ = true;
            continue;
        }
        // With parts of 1 s and 2 s, t = 0.5 gives T = 1.5: the first part ends and the second
        // gets (1.5 - 1) / 2 = 0.25.
        part->update(static_cast<float>((T - s) / d));
        return;
    }
}

// ---- Spawn ----

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> parts) {
    return create(std::vector<FiniteTimeAction*>(parts));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& parts) {
    auto* s = new Spawn();
    double d = 0;
    for (auto* p : parts) {
        if (!p) continue;
        s->parts_.emplace_back(p);
        d = std::max(d, p->getDurationExact());
    }
    s->initWithDuration(d);
    return pooled(s);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> c;
    for (auto& p : parts_) c.push_back(p->clone());
    return create(c);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Sizes the flags to parts_; stop() indexes them, so a start must come first.
    finished_.assign(parts_.size(), false);
    for (auto& p : parts_) p->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < parts_.size(); ++i)
        if (!finished_[i]) parts_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!target_) return;
    double T = t == 1.0f ? duration_ : t * duration_;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* p = parts_[i].get();
        double d = p->getDurationExact();
        if (d + kEps >= duration_ && d > 0) {
            // The longest part follows the spawn's own (possibly eased) time.
            p->update(t);
            if (t == 1.0f) finished_[i] = true;
        } else if (d <= 0 || T + kEps >= d) {
            p->update(1.0f);
            finished_[i] = true;
        } else {
            // With parts of 1 s and 2 s, t = 0.25 gives T = 0.5, so the short part gets 0.5 and
            // the long one 0.25. Once finished, a part stays so even if an ease brings t back.
            p->update(static_cast<float>(T / d));
        }
        // If the update stopped this spawn, stop() has already stopped this part, its flag being
        // still false; going on would stop it twice.
        if (!target_) return;
        if (finished_[i]) p->stop();
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    r->initWithDuration(action->getDurationExact() * times);
    return pooled(r);
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    count_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // When the count is reached, update has already stopped the inner action; with times_ 0 it
    // never started.
    if (count_ < times_) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!target_ || count_ >= times_) return;
    double d = inner_->getDurationExact();
    double T = t == 1.0f ? duration_ : t * duration_;
    // Finish every run whose end has been passed, restarting for the next.
    while (count_ < times_) {
        bool isLast = count_ + 1 == times_;
        // Zero-length runs all happen in the one update at t == 1.
        bool ends = d <= 0 ? t == 1.0f : (isLast ? t == 1.0f : T + kEps >= (count_ + 1) * d);
        if (!ends) break;
        inner_->update(1.0f);
        if (!target_) return;
        inner_->stop();
        ++count_;
        if (count_ < times_) inner_->startWithTarget(target_);
    }
    // Three runs of 0.5 s at t = 0.8 give T = 1.2: two runs end and the third gets (1.2 - 1.0) /
    // 0.5 = 0.4.
    if (count_ < times_ && d > 0) inner_->update(static_cast<float>((T - count_ * d) / d));
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->inner_ = action;
    r->initWithDuration(action->getDurationExact());
    return pooled(r);
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

double RepeatForever::advance(double dt) {
    double rem = dt;
    // A zero-length inner action runs once a frame; a tiny one at most a bounded number of
    // times, so a huge dt cannot hang the frame.
    for (int guard = 0; guard < 10000; ++guard) {
        // With a 0.5 s inner action, dt = 1.2 finishes two runs and leaves 0.2 s for the third.
        rem = inner_->advance(rem);
        if (!target_) return 0;
        if (!inner_->isDone()) break;
        inner_->stop();
        inner_->startWithTarget(target_);
        if (rem <= 0 || inner_->getDurationExact() <= kEps) break;
    }
    return 0;
}

}  // namespace eng
