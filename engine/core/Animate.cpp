// Animate.cpp: frame animation over a node's sprite-frame hook.
#include "engine/core/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace eng {

// Turns an action's progress into a frame index and hands that frame to the node. Animate fixes
// its duration at creation but reads frames and loops from the shared Animation on each update.
// startWithTarget() comes before update(): it forgets the last index and saves the frame that
// stop() may put back.
Ptr<Animation> Animation::create() { return Ptr<Animation>(new Animation()); }

Ptr<Animation> Animation::create(const std::vector<Ptr<Ref>>& frames, float delayPerUnit, unsigned loops) {
    Ptr<Animation> a(new Animation());
    for (auto& f : frames)
        if (f) a->frames_.push_back(f);
    a->setDelayPerUnit(delayPerUnit);
    a->loops_ = loops;
    return a;
}

void Animation::addFrame(Ref* frame) {
    if (frame) frames_.emplace_back(frame);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->animation_ = animation;
    a->initWithDuration(static_cast<double>(animation->getDelayPerUnit()) * animation->getFrames().size() *
                        animation->getLoops());
    return pooled(a);
}

Animate* Animate::clone() const { return create(animation_.get()); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    original_ = animation_->getRestoreOriginalFrame() ? target->getSpriteFrameRef() : nullptr;
    shown_ = -1;
}

void Animate::stop() {
    if (target_ && animation_->getRestoreOriginalFrame() && original_) target_->setSpriteFrameRef(original_.get());
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!target_) return;
    const auto& frames = animation_->getFrames();
    int n = static_cast<int>(frames.size());
    if (n == 0) return;
    unsigned loops = std::max(1u, animation_->getLoops());
    int idx;
    if (t >= 1.0f) {
        // At t = 1 the modulo below would wrap round to frame 0, so the last frame is chosen
        // directly.
        idx = n - 1;
    } else {
        // A hair of slack so a frame boundary reached by summed float deltas counts as reached.
        double pos = std::max(0.0, static_cast<double>(t)) * loops * n + 1e-4;
        // With 4 frames, 2 loops and t = 0.625, pos is 5.0001, and 5 modulo 4 picks frame 1 of the
        // second loop.
        idx = static_cast<int>(std::fmod(std::floor(pos), n));
    }
    if (idx == shown_) return;
    shown_ = idx;
    target_->setSpriteFrameRef(frames[idx].get());
}

}  // namespace eng
