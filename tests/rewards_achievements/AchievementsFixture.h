// AchievementsFixture.h: the built resources (the shipped catalogue and art), a fresh settings
// store and the recording platform, for tests of the achievement book, its popup and its scene.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "rewards/Achievements.h"
#include "tests/common/SceneFixture.h"

class AchievementsTest : public SceneTest {
protected:
    void SetUp() override {
        setUpScene(640, 1136, "tavora-achievements");
        if (HasFatalFailure()) return;
        observer_ = GameEvents::addObserver([this](const std::string& name, const void*) { events.push_back(name); });
    }
    void TearDown() override {
        GameEvents::removeObserver(observer_);
        // The scenes go first: their layers hold the singletons forgotten here.
        relaunch();
        SceneTest::TearDown();
    }

    static Achievements* book() { return Achievements::getInstance(); }
    static MpbGame* game() { return MpbGame::getInstance(); }
    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }
    // The next launch: no scene on stage, and every singleton reads the store again.
    static void relaunch() {
        eng::Director::getInstance()->reset();
        Achievements::destroyInstance();
        PuzzleHelper::destroyInstance();
        MpbGame::destroyInstance();
    }
    int countEvents(const std::string& name) const { return int(std::count(events.begin(), events.end(), name)); }
    // The analytics events of the general channel with this name.
    static int tracked(const std::string& name, const std::string& channel = "trackEvent") {
        int n = 0;
        for (const auto& c : platform().calls())
            if (c.method == channel && !c.args.empty() && c.args[0] == "\"" + name + "\"") ++n;
        return n;
    }
    // The payload of the last remote-analytics event with this name ("" when none).
    static std::string firebasePayload(const std::string& name) {
        std::string out;
        for (const auto& c : platform().calls())
            if (c.method == "trackFirebaseEvent" && c.args.size() > 1 && c.args[0] == "\"" + name + "\"") out = c.args[1];
        return out;
    }
    static void setInt(const std::string& key, int v) {
        store()->setIntegerForKey(key, v);
        store()->flush();
    }

    std::vector<std::string> events;
    int observer_ = -1;
};
