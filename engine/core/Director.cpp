// Director.cpp: the frame loop and the scene stack.
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/core/ActionManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Clock.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
// Stands in when no renderer is set: the visit still runs, nothing is drawn. It must not call
// into the render library (the core links without it).
class NoopRenderer : public Renderer {
public:
    Size getFrameSize() const override { return Director::getInstance()->getFrameSize(); }
    void beginFrame(const Color4B&) override {}
    void endFrame() override { ++stats_.framesDrawn; }
    bool isNull() const override { return true; }
};
}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes released during static teardown still find it.
    static Director* d = new Director();
    return d;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      noopRenderer_(std::make_unique<NoopRenderer>()) {}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!stack_.empty()) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

// Swaps only the top of the stack; the outgoing scene keeps running until applySceneChange().
void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        pushScene(scene);
        return;
    }
    // The reference in toCleanup_ keeps the old scene alive once its stack slot is overwritten.
    // Replacing a scene with itself queues nothing.
    if (stack_.back().get() != scene) toCleanup_.push_back(stack_.back());
    stack_.back() = scene;
    next_ = scene;
    sceneChangePending_ = true;
}

// The scene underneath stays on the stack and is not queued for cleanup, so it exits but can be
// entered again by popScene().
void Director::pushScene(Scene* scene) {
    if (!scene) return;
    stack_.push_back(scene);
    next_ = scene;
    sceneChangePending_ = true;
}

void Director::popScene() {
    if (stack_.empty()) return;
    toCleanup_.push_back(stack_.back());
    stack_.pop_back();
    if (stack_.empty()) {
        // No change is requested here: the next frame() sees ended_, and purge() cleans up what
        // toCleanup_ holds.
        end();
        return;
    }
    next_ = stack_.back();
    sceneChangePending_ = true;
}

void Director::popToRootScene() {
    if (stack_.size() <= 1) return;
    while (stack_.size() > 1) {
        toCleanup_.push_back(stack_.back());
        stack_.pop_back();
    }
    next_ = stack_.back();
    sceneChangePending_ = true;
}

// Requests made within one frame collapse into one switch. With A running, replacing it by B and
// then C queues A and B for cleanup, and only C is entered.
void Director::applySceneChange() {
    if (!sceneChangePending_) return;
    // Flag, next_ and toCleanup_ are taken before any callback runs, so a scene request made
    // inside onExit() or onEnter() is kept for the next frame.
    sceneChangePending_ = false;
    Ptr<Scene> old = running_;
    Ptr<Scene> next = next_;
    next_ = nullptr;
    std::vector<Ptr<Scene>> gone;
    gone.swap(toCleanup_);
    if (old == next) {
        // Replaced by itself, or popped back to the scene already running.
        gone.erase(std::remove(gone.begin(), gone.end(), old), gone.end());
    } else if (old && old->isRunning()) {
        old->onExitTransitionDidStart();
        old->onExit();
    }
    for (auto& s : gone) {
        // A scene still on the stack (pushed twice) keeps its timers.
        if (s == next || std::find(stack_.begin(), stack_.end(), s) != stack_.end()) continue;
        if (s->isRunning()) s->onExit();
        s->cleanup();
    }
    // Set before onEnter(), so getRunningScene() already returns the new scene inside its
    // callbacks.
    running_ = next;
    if (running_ && running_ != old) {
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }
    forceRedraw_ = true;
}

void Director::setNotificationNode(Node* node) {
    if (notification_) {
        if (notification_->isRunning()) notification_->onExit();
        notification_->cleanup();
    }
    notification_ = node;
    if (notification_) {
        notification_->onEnter();
        notification_->onEnterTransitionDidFinish();
    }
    forceRedraw_ = true;
}

// ---- view ----

void Director::setRenderer(Renderer* r) {
    renderer_ = r;
    if (r) frameSize_ = r->getFrameSize();
    forceRedraw_ = true;
}

void Director::setFrameSize(Size px) {
    if (px.width <= 0 || px.height <= 0) return;
    frameSize_ = px;
    forceRedraw_ = true;
}

void Director::setDesignResolutionSize(float w, float h) {
    if (w <= 0 || h <= 0) return;
    designSize_ = Size(w, h);
    forceRedraw_ = true;
}

Size Director::getDesignResolutionSize() const {
    // Until a design size is set, design units equal frame pixels and both scales are 1.
    return designSize_.width > 0 ? designSize_ : frameSize_;
}

AffineTransform Director::getDesignToFrameTransform() const {
    Size d = getDesignResolutionSize();
    AffineTransform t;
    // A 320 x 568 design on the default 640 x 1136 frame gives a = 2 and d = 2, so frame pixel
    // (640, 1136) maps back to (320, 568).
    t.a = frameSize_.width / d.width;
    t.d = frameSize_.height / d.height;
    return t;
}

Vec2 Director::frameToDesign(Vec2 px) const { return getDesignToFrameTransform().inverse().apply(px); }

void Director::setContentScaleFactor(float f) {
    if (f <= 0) return;
    contentScale_ = f;
    forceRedraw_ = true;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) animationInterval_ = seconds;
}

void Director::startAnimation() {
    animationStopped_ = false;
    // No catch-up for the time spent stopped.
    lastFrameTime_ = Clock::getInstance().now();
    forceRedraw_ = true;
}

// ---- frame ----

bool Director::needsRedraw() const { return forceRedraw_ || Node::isDirty() || sceneChangePending_; }

// Unlike the measured overload, this one puts no upper cap on dt, so a caller can step any length
// of time.
void Director::mainLoop(float dt) {
    if (dt < 0) dt = 0;
    Clock& clock = Clock::getInstance();
    if (clock.isVirtual()) clock.advance(dt);
    frame(dt);
}

void Director::mainLoop() {
    double now = Clock::getInstance().now();
    // A negative lastFrameTime_ means there is no earlier frame to measure from, so the nominal
    // interval is used.
    double dt = lastFrameTime_ < 0 ? animationInterval_ : now - lastFrameTime_;
    // A long stall (debugger, suspended laptop) must not fast-forward the game.
    dt = std::clamp(dt, 0.0, 0.25);
    frame(static_cast<float>(dt));
}

void Director::frame(float dt) {
    lastFrameTime_ = Clock::getInstance().now();
    if (ended_) {
        // purged_ limits the takedown to one run; later frames return here without doing any work.
        if (!purged_) purge();
        return;
    }
    deltaTime_ = dt;
    // Runs before the animationStopped_ test, so a queued task can call startAnimation() and have
    // this same frame tick.
    MainQueue::drain();
    if (!animationStopped_) {
        eventDispatcher_->dispatchQueuedInput();
        if (!paused_) {
            scheduler_->update(dt);
            actionManager_->update(dt);
        }
        // Runs after input, timers and actions have returned, so no callback of the outgoing scene
        // is still executing, and before drawing, so the new scene appears in this frame.
        applySceneChange();
        if (needsRedraw()) {
            Renderer& r = renderer_ ? *renderer_ : *noopRenderer_;
            Node::beginVisitPass();
            r.beginFrame(clearColor_);
            AffineTransform identity;
            if (running_) running_->visit(r, identity, true);
            if (notification_) notification_->visit(r, identity, true);
            r.endFrame();
            Node::clearDirty();
            forceRedraw_ = false;
            ++drawnFrames_;
        }
        ++totalFrames_;
    }
    AutoreleasePool::getInstance().drain();
}

void Director::purge() {
    purged_ = true;
    std::vector<Ptr<Scene>> all = stack_;
    for (auto& s : toCleanup_) all.push_back(s);
    if (running_) all.push_back(running_);
    stack_.clear();
    toCleanup_.clear();
    next_ = nullptr;
    sceneChangePending_ = false;
    Ptr<Scene> run = running_;
    running_ = nullptr;
    if (run && run->isRunning()) run->onExit();
    // A scene may be on the stack twice, or both there and running. Sorting by address puts
    // duplicates side by side for unique(), so each scene is cleaned up once.
    std::sort(all.begin(), all.end(), [](const Ptr<Scene>& a, const Ptr<Scene>& b) { return a.get() < b.get(); });
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (auto& s : all) s->cleanup();
    if (notification_) {
        if (notification_->isRunning()) notification_->onExit();
        notification_->cleanup();
        notification_ = nullptr;
    }
    eventDispatcher_->clearQueuedInput();
    // frame() returns early once ended, so its own drain is not reached and the pool is emptied
    // here.
    AutoreleasePool::getInstance().drain();
}

void Director::reset() {
    purge();
    eventDispatcher_->removeAllEventListeners();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    // purge() has just set purged_; left set, it would make a later end() skip its takedown.
    ended_ = purged_ = false;
    paused_ = animationStopped_ = false;
    forceRedraw_ = true;
    totalFrames_ = drawnFrames_ = 0;
    // Makes the next measured frame use the nominal interval instead of the time since before the
    // reset.
    lastFrameTime_ = -1;
}

}  // namespace eng
