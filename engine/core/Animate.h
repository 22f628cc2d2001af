// Animate.h: frame animation. An Animation is a list of frames (sprite frames, opaque to the
// core) shown delayPerUnit seconds each, `loops` times; Animate plays it on a node through
// Node::setSpriteFrameRef, which sprites implement.
#pragma once
#include <vector>

#include "engine/core/Action.h"

namespace eng {

class Animation : public Ref {
public:
    static Ptr<Animation> create();
    static Ptr<Animation> create(const std::vector<Ptr<Ref>>& frames, float delayPerUnit, unsigned loops = 1);
    void addFrame(Ref* frame);
    const std::vector<Ptr<Ref>>& getFrames() const { return frames_; }
    void setDelayPerUnit(float d) { delay_ = d > 0 ? d : 0; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned n) { loops_ = n; }
    unsigned getLoops() const { return loops_; }
    // Whether the node shows its frame from before the animation once it ends.
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }
    // One loop.
    float getDuration() const { return delay_ * frames_.size(); }

private:
    Animation() = default;
    std::vector<Ptr<Ref>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }
    // Index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return shown_; }

private:
    Ptr<Animation> animation_;
    Ptr<Ref> original_;
    int shown_ = -1;
};

}  // namespace eng
