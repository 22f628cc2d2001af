// MenuFixture.h: a director on the null renderer with the built art and puzzles, a fresh
// settings store and the recording platform, for tests of the lobby, level selection and
// their dialogs.
#pragma once
#include <string>

#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Random.h"
#include "menus/LevelScene.h"
#include "menus/LobbyScene.h"
#include "tests/common/SceneFixture.h"

class MenuTest : public SceneTest {
protected:
    void SetUp() override { setUpFrame(640, 1136); }

    void setUpFrame(float w, float h) {
        eng::MessageBox::clearRecorded();
        eng::Random::seed(7);
        setUpScene(w, h, "tavora-menus");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(loadGameSheets());
        game()->incrUserSession();  // the splash's count: the first session needs the tutorials
    }

    static PuzzleHelper* ph() { return PuzzleHelper::getInstance(); }
    static MpbGame* game() { return MpbGame::getInstance(); }
    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

    static void tap(eng::Vec2 p) {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        d->touchBegan(1, p);
        step();
        d->touchEnded(1, p);
        step();
    }
    static void back() {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        d->keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
        step();
        d->keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
        step();
    }
    static eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }
    template <class T>
    static T* layer() {
        eng::Scene* s = running();
        return s ? dynamic_cast<T*>(s->getChildByTag(333)) : nullptr;
    }
    static eng::Vec2 world(eng::Node* n) { return n->convertToWorldSpace(eng::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2)); }

    // The state of a player past the first-run tutorial and hints.
    static void pastTutorial() {
        store()->setBoolForKey("tutorial-hint-shown", true);
        game()->setTutorialNeeded(TUTORIAL_TIME_FIRST, false);
        game()->setTutorialNeeded(TUTORIAL_TIME_UNLOCK_CATEGORY, false);
        store()->flush();
    }
    static void setLevel(const std::string& id, int level) {
        store()->setIntegerForKey("category_" + id + "_level", level);
        store()->flush();
    }

    // Runs a lobby and lets its entry settle.
    LobbyScene* runLobby(const std::string& deepLink = "") {
        auto* d = eng::Director::getInstance();
        auto scene = LobbyScene::createScene(deepLink);
        if (!scene) return nullptr;
        if (d->getRunningScene()) d->replaceScene(scene.get()); else d->runWithScene(scene.get());
        step(0.1f);
        return layer<LobbyScene>();
    }
    LevelScene* runLevels() {
        auto* d = eng::Director::getInstance();
        auto scene = LevelScene::createScene(true);
        if (!scene) return nullptr;
        if (d->getRunningScene()) d->replaceScene(scene.get()); else d->runWithScene(scene.get());
        step(0.05f);
        return layer<LevelScene>();
    }
};
