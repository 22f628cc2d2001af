// AppStartFixture.h: a director on the null renderer with the built art, a fresh settings
// store and the recording platform, for tests of the splash and the scene base.
#pragma once
#include <chrono>
#include <thread>

#include "app/MpbGame.h"
#include "engine/core/MainQueue.h"
#include "tests/common/SceneFixture.h"

class AppStartTest : public SceneTest {
protected:
    void SetUp() override { setUpFrame(640, 1136); }

    void setUpFrame(float w, float h) { setUpScene(w, h, "tavora-appstart"); }

    // Steps until the asynchronous loads have all completed (bounded).
    static void settle() {
        for (int i = 0; i < 600 && (eng::MainQueue::tasksInFlight() > 0 || !eng::MainQueue::empty()); ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        step();
    }

    static int runningTag() {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s ? s->getTag() : -1;
    }
};
