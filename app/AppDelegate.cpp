// AppDelegate.cpp: start-up, background and foreground.
#include "app/AppDelegate.h"
#include "app/InGameMessage.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"

#include <cstdio>

#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "app/SceneHooks.h"
#include "app/SplashScene.h"
#include "engine/core/Director.h"
#include "engine/render/ScenePreparer.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "daily/DailyQuizHelper.h"
#include "daily/DailyQuizScene.h"
#include "menus/CreditsScene.h"
#include "menus/LobbyScene.h"
#include "menus/MenuCalls.h"
#include "menus/TutorialScene.h"
#include "platform/PlatformCalls.h"
#include "privacy/PrivacyScene.h"
#include "rewards/AchievementsScene.h"
#include "sync/SyncOption.h"

ScreenClass AppDelegate::applyScreenClass(const eng::Size& frame, int osCode) {
    ScreenClass c = classifyScreen(frame.width, frame.height, osCode);
    MpbGame* game = MpbGame::getInstance();
    game->setScreenType(c.type);
    game->isTallScreen = c.tall;
    game->setHD(c.hd);
    eng::Director* d = eng::Director::getInstance();
    d->setDesignResolutionSize(c.designWidth, c.designHeight);
    d->setContentScaleFactor(c.contentScale);
    // One art folder; the shared non-art files (fonts, sounds, puzzles) sit beside it.
    eng::FileUtils::getInstance()->setSearchPaths({c.folder, "common"});
    return c;
}

void AppDelegate::installSceneHooks() {
    SceneHooks& h = SceneHooks::get();
    // Prepared over the frames before the change, so the frame that shows a screen only draws it.
    h.replaceWithLobby = [](const std::string& id) { eng::ScenePreparer::replaceScene(LobbyScene::createScene(id)); };
    h.replaceWithDailyQuiz = [](int year, int month) {
        eng::ScenePreparer::replaceScene(DailyQuizScene::createScene(year, month));
    };
    h.pushPrivacyScene = [](bool fromMenu) {
        eng::Director::getInstance()->pushScene(PrivacyScene::createScene(fromMenu));
    };
    MenuHooks::get().showTutorialScene = [] {
        eng::Director::getInstance()->replaceScene(TutorialScene::createScene());
    };
    h.replaceWithAchievements = [] { eng::ScenePreparer::replaceScene(AchievementsScene::createScene()); };
    MenuHooks::get().showSyncOption = [](TvrLayer* owner, int z) {
        if (!owner || owner->getChildByName("sync-option")) return;
        if (eng::Ptr<SyncOption> d = SyncOption::createDialog()) {
            owner->addChild(d, z);
            d->show();
        }
    };
    CreditsScene::installMenuHook();
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* d = eng::Director::getInstance();
    d->setAnimationInterval(1.0 / 60.0);
    applyScreenClass(d->getFrameSize(), PCGetOS());
    installSceneHooks();
    // Messages reach the player even where the system has no dialogs; so do problems of the
    // saved game, which otherwise only a log would know of.
    InGameMessage::install();
    eng::SettingsStore::setProblemHandler([](eng::SettingsStore::Problem p, const std::string& detail) {
        if (p == eng::SettingsStore::Problem::MovedAside)
            eng::MessageBox::show("Saved game damaged",
                                  "Your saved progress could not be read, so the game starts afresh. The damaged "
                                  "file was kept as " + detail + ".");
        else if (p == eng::SettingsStore::Problem::CannotSave)
            eng::MessageBox::show("Progress not saved",
                                  "Your progress cannot be saved right now (" + detail +
                                      "). Free some storage space or restart the game.");
    });
    d->runWithScene(SplashScene::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    background_ = true;
    // Posted on the way out: the grid saves its progress on it.
    GameEvents::post(APP_RESUMED_NOTIFICATION);
    eng::Director::getInstance()->stopAnimation();
    eng::AudioEngine::pauseAll();
}

void AppDelegate::applicationWillEnterForeground() {
    background_ = false;
    eng::Director::getInstance()->startAnimation();
    eng::AudioEngine::resumeAll();
    // A clock still waiting for the time service asks again now rather than at its back-off.
    if (DailyQuizHelper* daily = DailyQuizHelper::existingInstance()) daily->onForeground();
    char params[96];
    std::snprintf(params, sizeof params, "{\"user_country\":\"%s\"}", PCGetCountryCode().c_str());
    PCTrackFirebaseEvent("session_resumed", params);
}
