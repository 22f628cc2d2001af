// SplashScene.cpp: the start-up sequence: services in order, art, sounds, sheets, move on.
#include "app/SplashScene.h"

#include <cmath>
#include <cstdio>
#include <future>
#include <memory>

#include "app/MpbGame.h"
#include "app/TvrLayer.h"
#include "content/PuzzleHelper.h"
#include "content/RemoteCategoryHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/FontCache.h"
#include "engine/render/ScenePreparer.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/HttpClient.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SettingsStore.h"
#include "menus/LobbyScene.h"
#include "platform/PlatformBridge.h"
#include "privacy/PrivacyScene.h"
#include "rewards/Achievements.h"
#include "rewards/RetentionHelper.h"

eng::Ptr<eng::Scene> SplashScene::createScene() { return makeTaggedScene(create(), kSceneTag); }

eng::Ptr<SplashScene> SplashScene::create() {
    eng::Ptr<SplashScene> s(new SplashScene());
    return s->init() ? s : nullptr;
}

std::function<void(const std::string&)>& SplashScene::checkObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

std::vector<std::string> SplashScene::achievementChecksFor(int userSession) {
    if (userSession <= 1) return {};
    return {"checkAchievementsAboutPlayConsecutiveDays", "checkAchievementsAboutLevelComplete",
            "checkAchievementsAboutCategoryUnlock",      "checkAchievementsAboutDailyQuizzes",
            "checkAchievementsAboutSpentCoins",          "checkAchievementsAboutSolveLevelsWithoutHints"};
}

bool SplashScene::init() {
    if (!LayerColor::initWithColor(eng::Color4B{224, 12, 12, 255})) return false;
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event*) { onKeyReleased(int(code)); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    // The first frame waits for the splash's two pictures: they are read on helper threads
    // while this one starts the game's services, resampled to the frame's scale there (drawn
    // scaled, every first frame would bake them), then go into the texture cache, where the
    // sheet's frames and the logo's sprite find them.
    struct Ahead {
        std::string path;
        std::future<eng::Texture2D::FileImage> image;
    };
    float sx = 1, sy = 1;
    eng::TextureCache::getInstance()->frameScale(sx, sy);
    auto decodeAhead = [sx, sy](const char* name) {
        Ahead a{eng::FileUtils::getInstance()->fullPathForFilename(name), {}};
        if (!a.path.empty())
            a.image = std::async(std::launch::async, [path = a.path, cap = eng::Texture2D::decodeCapFor(a.path), sx, sy] {
                eng::Texture2D::FileImage image;
                eng::Texture2D::readImageFile(path, cap, sx, sy, false, image);
                return image;
            });
        return a;
    };
    Ahead sheet = decodeAhead("splash.png"), logoArt = decodeAhead("Moonpebble.png");

    PuzzleHelper::getInstance();
    RemoteCategoryHelper::getInstance()->loadMetaDataJSON();
    MpbGame::getInstance()->incrUserSession();
    RetentionHelper::getInstance()->saveFirstAppOpenTime();

    loadedTextures_ = 0;

    for (Ahead* a : {&sheet, &logoArt}) {
        if (!a->image.valid()) continue;
        eng::Texture2D::FileImage image = a->image.get();
        if (!image.pixels) continue;
        if (eng::Ptr<eng::Texture2D> t = eng::Texture2D::createWithFileImage(image, a->path))
            eng::TextureCache::getInstance()->addTexture(a->path, t.get());
    }
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("splash.plist", "splash.png");
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    auto logo = eng::Sprite::create("Moonpebble.png");
    float logoHeight = 0;
    if (logo) {
        logo->setName("logo");
        logo->setPosition(eng::Vec2(vs.width * 0.5f, vs.height * 0.5f));
        logoHeight = logo->getContentSize().height;
        addChild(logo);
    }
    if (auto brain = eng::Sprite::createWithSpriteFrameName("brain.png")) {
        brain->setName("brain");
        brain->setPosition(eng::Vec2(vs.width * 0.5f, std::trunc(vs.height * 0.5f + logoHeight * 1.5f)));
        addChild(brain);
        const eng::Size& b = brain->getContentSize();
        if (auto gear = eng::Sprite::createWithSpriteFrameName("big-gear.png")) {
            gear->setName("big-gear");
            gear->setPosition(eng::Vec2(b.width * 0.75f, b.height * 0.3f));
            gear->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 45)));
            brain->addChild(gear);
        }
        if (auto gear = eng::Sprite::createWithSpriteFrameName("small-gear.png")) {
            gear->setName("small-gear");
            gear->setPosition(eng::Vec2(b.width * 0.65f, b.height * 0.625f));
            gear->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.8f, 45)));
            brain->addChild(gear);
        }
    }

    // One sound a frame while the gears turn: the first frame does not wait for the decoding.
    auto sounds = std::make_shared<std::vector<std::string>>(MpbGame::soundFiles());
    auto next = std::make_shared<size_t>(0);
    schedule([this, sounds, next](float) {
        if (*next < sounds->size()) eng::AudioEngine::preload((*sounds)[(*next)++]);
        if (*next >= sounds->size()) unschedule("splash-sounds");
    }, "splash-sounds");


    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "game-%d.png", i);
        // The layer stays alive until the last sheet has arrived: it leaves only after that.
        eng::Ptr<SplashScene> self(this);
        eng::TextureCache::getInstance()->addImageAsync(name, [self, i](eng::Texture2D* t) {
            // The sheet's frames first: they say where its upload may be cut into bands.
            if (t) eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheetPlist(i), sheetImage(i));
            self->textureLoadedCallBack(t);
        });
    }
    return true;
}

void SplashScene::onExit() {
    LayerColor::onExit();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("splash.plist");
    eng::TextureCache::getInstance()->removeTextureForKey("splash.png");
    eng::TextureCache::getInstance()->removeTextureForKey("Moonpebble.png");
}

std::string SplashScene::sheetPlist(int i) { return "game-" + std::to_string(i) + ".plist"; }
std::string SplashScene::sheetImage(int i) { return "game-" + std::to_string(i) + ".png"; }

void SplashScene::loadSheets() {
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    for (int i = 0; i < 4; ++i)
        if (!cache->isSpriteFramesWithFileLoaded(sheetPlist(i))) cache->addSpriteFramesWithFile(sheetPlist(i), sheetImage(i));
}

void SplashScene::onKeyReleased(int keyCode) {
    if (keyCode == int(eng::EventKeyboard::KeyCode::KEY_BACK)) eng::Director::getInstance()->end();
}

void SplashScene::uploadSheetSlice(float) {
    eng::Renderer* r = eng::Director::getInstance()->getRenderer();
    // About 4 MB a frame: a fraction of a millisecond of copying.
    while (r && !toUpload_.empty() && r->uploadAhead(toUpload_.front().get(), size_t(4) << 20))
        toUpload_.erase(toUpload_.begin());
    if (!r || toUpload_.empty()) unschedule("splash-upload");
}

void SplashScene::textureLoadedCallBack(eng::Texture2D* texture) {
    if (texture) {
        if (toUpload_.empty()) schedule([this](float dt) { uploadSheetSlice(dt); }, "splash-upload");
        toUpload_.push_back(texture);
    }
    if (loadedTextures_++ != 3) return;
    // One font a frame once the sheets are up: the lobby made at the end lays out its text
    // without loading glyphs.
    auto fonts = std::make_shared<std::vector<eng::FontCache::Use>>(eng::FontCache::listed(kFontWarmList));
    auto nextFont = std::make_shared<size_t>(0);
    if (!fonts->empty())
        schedule([this, fonts, nextFont](float) {
            if (*nextFont < fonts->size()) eng::FontCache::warm((*fonts)[(*nextFont)++]);
            if (*nextFont >= fonts->size()) unschedule("splash-fonts");
        }, 0, eng::Scheduler::REPEAT_FOREVER, kFontWarmDelay, "splash-fonts");
    // A sheet that failed to arrive is loaded here, at once.
    loadSheets();
    // The lobby's first requests would otherwise load the network library while its first
    // frames are prepared.
    eng::HttpClient::getInstance().warmUp();
    char params[96];
    std::snprintf(params, sizeof params, "{\"user_country\":\"%s\"}", PCGetCountryCode().c_str());
    PCTrackFirebaseEvent("game_started", params);
    scheduleOnce([this](float dt) { sheduleCallback(dt); }, kMoveOnDelay, "splash-move-on");
}

void SplashScene::checkAchievements() {
    Achievements* a = Achievements::getInstance();
    for (const std::string& name : achievementChecksFor(MpbGame::getInstance()->getUserSession())) {
        if (checkObserver()) checkObserver()(name);
        if (name == "checkAchievementsAboutPlayConsecutiveDays") a->checkAchievementsAboutPlayConsecutiveDays();
        else if (name == "checkAchievementsAboutLevelComplete") a->checkAchievementsAboutLevelComplete();
        else if (name == "checkAchievementsAboutCategoryUnlock") a->checkAchievementsAboutCategoryUnlock();
        else if (name == "checkAchievementsAboutDailyQuizzes") a->checkAchievementsAboutDailyQuizzes();
        else if (name == "checkAchievementsAboutSpentCoins") a->checkAchievementsAboutSpentCoins();
        else if (name == "checkAchievementsAboutSolveLevelsWithoutHints") a->checkAchievementsAboutSolveLevelsWithoutHints();
    }
}

void SplashScene::sheduleCallback(float) {
    checkAchievements();
    MpbGame* game = MpbGame::getInstance();
    game->isSplashFinished = true;
    eng::Director* d = eng::Director::getInstance();
    if (game->isConsentPromptPending || eng::SettingsStore::getInstance()->getBoolForKey("show_terms", false)) {
        game->isConsentPromptPending = false;
        d->replaceScene(PrivacyScene::createScene(false));
        return;
    }
    PCShowBanner();
    // Made now; its text, uploads, bakes and first picture each in a frame of their own, then
    // shown: no single frame does it all.
    if (eng::Ptr<eng::Scene> lobby = LobbyScene::createScene("")) eng::ScenePreparer::replaceScene(lobby.get());
}
