// Director.h: runs the frame loop and the scene stack; owns the scheduler, the action manager
// and the event dispatcher; maps design units onto the frame.
//
// One frame (mainLoop): drain the MainQueue, dispatch queued input, tick the timers then the
// actions with the frame's dt, apply a pending scene change (old scene onExit, then new scene
// onEnter; a replaced or popped scene is also cleaned up), visit and draw the running scene
// (skipped when nothing changed since the last drawn frame), drain the autorelease pool.
// Scene requests only record what to do, so a callback never destroys the scene it runs in.
// Without a renderer the visit still runs on a no-op renderer, so touch draw orders exist.
// The design resolution is stretched to fill the frame exactly (x and y scale independently).
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Types.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;

class Director {
public:
    static Director* getInstance();

    // Scene stack.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Popping the last scene ends the director.
    void popScene();
    void popToRootScene();
    Scene* getRunningScene() const { return running_.get(); }
    // A scene change asked for and not yet made (it is made in the next frame).
    bool isSceneChangePending() const { return sceneChangePending_; }
    size_t getSceneCount() const { return stack_.size(); }
    // Drawn above every scene and first to get touches (toasts, debug overlays).
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notification_.get(); }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // Not owned; null draws nothing (a no-op renderer stands in).
    void setRenderer(Renderer* r);
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(const Color4B& c) { clearColor_ = c; }
    const Color4B& getClearColor() const { return clearColor_; }

    void setFrameSize(Size px);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float w, float h);
    Size getDesignResolutionSize() const;
    Size getWinSize() const { return getDesignResolutionSize(); }
    Size getVisibleSize() const { return getDesignResolutionSize(); }
    Vec2 getVisibleOrigin() const { return Vec2(0, 0); }
    AffineTransform getDesignToFrameTransform() const;
    // Frame pixel -> design unit (y up in both).
    Vec2 frameToDesign(Vec2 px) const;
    void setContentScaleFactor(float f);
    float getContentScaleFactor() const { return contentScale_; }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    // While stopped, frames only drain the MainQueue (no ticks, no drawing).
    void stopAnimation() { animationStopped_ = true; }
    void startAnimation();
    bool isAnimationStopped() const { return animationStopped_; }
    // Pauses timers and actions; drawing and input go on.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // Ends the program: the next frame takes down every scene; the desktop loop then quits.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }
    // Takes down all scenes and starts afresh (benchmarks, tools).
    void reset();

    // One frame with the given dt; on the virtual clock it first advances the clock by dt.
    void mainLoop(float dt);
    // One frame with dt measured on the clock since the previous frame (the desktop loop).
    void mainLoop();
    void drawScene() { mainLoop(); }
    // True when the next visit would draw something new.
    bool needsRedraw() const;
    uint64_t getTotalFrames() const { return totalFrames_; }
    uint64_t getDrawnFrames() const { return drawnFrames_; }
    float getDeltaTime() const { return deltaTime_; }

private:
    Director();
    void frame(float dt);
    void applySceneChange();
    void purge();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Renderer* renderer_ = nullptr;
    std::unique_ptr<Renderer> noopRenderer_;
    Color4B clearColor_{0, 0, 0, 255};

    std::vector<Ptr<Scene>> stack_;
    Ptr<Scene> running_;
    Ptr<Scene> next_;
    bool sceneChangePending_ = false;
    std::vector<Ptr<Scene>> toCleanup_;
    Ptr<Node> notification_;

    Size frameSize_{640, 1136};
    Size designSize_;
    float contentScale_ = 1;
    double animationInterval_ = 1.0 / 60;
    bool animationStopped_ = false;
    bool paused_ = false;
    bool ended_ = false;
    bool purged_ = false;
    bool forceRedraw_ = true;
    uint64_t totalFrames_ = 0;
    uint64_t drawnFrames_ = 0;
    float deltaTime_ = 0;
    double lastFrameTime_ = -1;
};

}  // namespace eng
