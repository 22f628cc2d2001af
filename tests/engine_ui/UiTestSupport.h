// UiTestSupport.h: a running scene on the virtual clock and finger gestures through the
// dispatcher's input entry points.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"

namespace uitest {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Clock::getInstance().setVirtual(true);
        auto* d = eng::Director::getInstance();
        d->setFrameSize(eng::Size(640, 960));
        d->setDesignResolutionSize(640, 960);
        scene_ = eng::Scene::create();
        d->runWithScene(scene_.get());
        step();
    }

    eng::Scene* scene() { return scene_.get(); }
    static constexpr float kFrame = 1.0f / 60;
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng::Director::getInstance()->mainLoop(kFrame);
    }
    void stepSeconds(float s) { step(static_cast<int>(s / kFrame + 0.5f)); }
    eng::EventDispatcher* input() { return eng::Director::getInstance()->getEventDispatcher(); }

    void down(eng::Vec2 p, int id = 0) {
        input()->touchBegan(id, p);
        step();
    }
    void move(eng::Vec2 p, int id = 0) {
        input()->touchMoved(id, p);
        step();
    }
    void up(eng::Vec2 p, int id = 0) {
        input()->touchEnded(id, p);
        step();
    }
    // A finger from a to b in `steps` moves, one a frame, then lifted at b.
    void drag(eng::Vec2 a, eng::Vec2 b, int steps = 10, bool lift = true) {
        down(a);
        for (int i = 1; i <= steps; ++i) move(a + (b - a) * (static_cast<float>(i) / steps));
        if (lift) up(b);
    }
    void tap(eng::Vec2 p) {
        down(p);
        up(p);
    }

    eng::Ptr<eng::Scene> scene_;
};

}  // namespace uitest
