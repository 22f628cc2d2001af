// SceneFixture.h: a director on the null renderer with the built art, a fresh settings store in
// a temporary folder and the recording platform, on the virtual clock; the base of the fixtures
// that run real scenes without a window.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformBridge.h"
#include "platform/PlatformSide.h"
#include "platform/RecordingPlatform.h"

class SceneTest : public ::testing::Test {
protected:
    // A frame of w x h pixels on screen type 2; the settings live in a new folder /tmp/PREFIX-*.
    void setUpScene(float w, float h, const std::string& prefix) {
        std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
        const char* d = ::mkdtemp(tmpl.data());
        ASSERT_NE(d, nullptr);
        data = std::string(d) + "/";
        auto* fu = eng::FileUtils::getInstance();
        fu->setResourceRoot(TAVORA_RESOURCE_DIR);
        fu->setWritablePath(data);
        ASSERT_TRUE(eng::SettingsStore::getInstance()->open(data + "settings.db"));
        eng::MessageBox::setHeadless(true);
        eng::Clock::getInstance().setVirtual(true);
        setPlatformSide(nullptr);
        installBridgeCallbacks();  // as the program does at start
        platform().clear();
        platform().script = RecordingPlatform::Script{};
        renderer = std::make_unique<eng::NullRenderer>(eng::Size(w, h));
        eng::Director* dir = eng::Director::getInstance();
        dir->setRenderer(renderer.get());
        dir->setFrameSize(eng::Size(w, h));
        AppDelegate::applyScreenClass(eng::Size(w, h), 2);
        AppDelegate::installSceneHooks();
    }

    void TearDown() override {
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::SettingsStore::destroyInstance();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    static RecordingPlatform& platform() { return RecordingPlatform::shared(); }

    // The sheets the splash would have loaded, loaded at once.
    static bool loadGameSheets() {
        auto* c = eng::SpriteFrameCache::getInstance();
        bool ok = true;
        for (int i = 0; i < 4; ++i)
            ok = c->addSpriteFramesWithFile("game-" + std::to_string(i) + ".plist", "game-" + std::to_string(i) + ".png") && ok;
        return ok;
    }

    static void step(float seconds = 1.0f / 60) {
        int frames = std::max(1, int(seconds * 60 + 0.5f));
        for (int i = 0; i < frames; ++i) {
            eng::Clock::getInstance().advance(1.0 / 60);
            eng::Director::getInstance()->mainLoop(1.0f / 60);
        }
    }

    std::string data;
    std::unique_ptr<eng::NullRenderer> renderer;
};
