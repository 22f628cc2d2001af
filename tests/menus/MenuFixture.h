// MenuFixture.h: a director on the null renderer with the built art and puzzles, a fresh
// settings store and the recording platform, for tests of the lobby, level selection and
// their dialogs.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Random.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"
#include "menus/LevelScene.h"
#include "menus/LobbyScene.h"
#include "platform/PlatformSide.h"
#include "platform/RecordingPlatform.h"

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { setUpFrame(640, 1136); }

    void setUpFrame(float w, float h) {
        char tmpl[] = "/tmp/tavora-menus-XXXXXX";
        const char* d = ::mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        data = std::string(d) + "/";
        auto* fu = eng::FileUtils::getInstance();
        fu->setResourceRoot(TAVORA_RESOURCE_DIR);
        fu->setWritablePath(data);
        ASSERT_TRUE(eng::SettingsStore::getInstance()->open(data + "settings.db"));
        eng::MessageBox::setHeadless(true);
        eng::MessageBox::clearRecorded();
        eng::Clock::getInstance().setVirtual(true);
        eng::Random::seed(7);
        setPlatformSide(nullptr);
        platform().clear();
        platform().script = RecordingPlatform::Script{};
        renderer = std::make_unique<eng::NullRenderer>(eng::Size(w, h));
        eng::Director* dir = eng::Director::getInstance();
        dir->setRenderer(renderer.get());
        dir->setFrameSize(eng::Size(w, h));
        AppDelegate::applyScreenClass(eng::Size(w, h), 2);
        AppDelegate::installSceneHooks();
        auto* c = eng::SpriteFrameCache::getInstance();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(c->addSpriteFramesWithFile("game-" + std::to_string(i) + ".plist", "game-" + std::to_string(i) + ".png"));
        game()->incrUserSession();  // the splash's count: the first session needs the tutorials
    }

    void TearDown() override {
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::SettingsStore::destroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    static RecordingPlatform& platform() { return RecordingPlatform::shared(); }
    static PuzzleHelper* ph() { return PuzzleHelper::getInstance(); }
    static MpbGame* game() { return MpbGame::getInstance(); }
    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

    static void step(float seconds = 1.0f / 60) {
        int frames = std::max(1, int(seconds * 60 + 0.5f));
        for (int i = 0; i < frames; ++i) {
            eng::Clock::getInstance().advance(1.0 / 60);
            eng::Director::getInstance()->mainLoop(1.0f / 60);
        }
    }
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

    std::string data;
    std::unique_ptr<eng::NullRenderer> renderer;
};
