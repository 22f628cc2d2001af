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
        // Workers (sheet decoding) run in real time: a loaded machine needs longer, so the wait
        // is bounded by time rather than by a count of frames.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((eng::MainQueue::tasksInFlight() > 0 || !eng::MainQueue::empty()) &&
               std::chrono::steady_clock::now() < until) {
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
