// MenuAutomation.cpp: lobby, levels and menu-dialog for scripts that test the menus.
#include "menus/MenuAutomation.h"

#include "app/SplashScene.h"
#include "content/PuzzleHelper.h"
#include "engine/automation/JsonReply.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Director.h"
#include "engine/render/ScenePreparer.h"
#include "engine/services/SettingsStore.h"
#include "menus/LevelScene.h"
#include "menus/LobbyScene.h"

namespace {

// Puts the menus into a known state for test scripts and answers in JSON. The lobby and levels
// commands check their words, load the sprite sheets, build a scene and let ScenePreparer show it
// while the driver steps frames; the reply carries the frame count. The menu-dialog command only
// reads: it takes the running scene's child with the layer tag and tries it as the lobby, then as
// the level selection. The dynamic_cast yields null for another kind of layer, which ends in an
// error reply.
template <class T>
T* runningLayer() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? dynamic_cast<T*>(s->getChildByTag(TvrLayer::kLayerTag)) : nullptr;
}

std::string lobby(eng::ScriptDriver& driver, const eng::CommandLine& c) {
    // Word 0 is the command itself. An empty id skips the path check and asks for a plain lobby.
    const std::string id = c.size() >= 2 ? c[1] : "";
    if (!id.empty() && !PuzzleHelper::isSafePathPart(id)) return eng::JsonReply::error("bad category");
    SplashScene::loadSheets();
    eng::Ptr<eng::Scene> s = LobbyScene::createScene(id);
    if (!s) return eng::JsonReply::error("cannot build the lobby");
    const int frames = eng::ScenePreparer::show(s.get(), [&driver] { driver.stepFrame(); });
    return eng::JsonReply().field("category", id).field("frames", frames).str();
}

std::string levels(eng::ScriptDriver& driver, const eng::CommandLine& c) {
    long long level = 0;
    // The size test must stay first, since it guards c[1] and c[2]. Levels 0 and 10 are accepted,
    // 11 gives the usage error.
    if (c.size() < 3 || !PuzzleHelper::isSafePathPart(c[1]) || !eng::parseIntWord(c[2], level) || level < 0 || level > 10)
        return eng::JsonReply::error("usage: levels CATEGORY 0..10 [unlock]");
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    // Overwrites the category's stored progress, and does so before init selects the category.
    store->setIntegerForKey("category_" + c[1] + "_level", int(level));
    store->flush();
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    if (!ph->init(c[1], false)) return eng::JsonReply::error("unknown category " + c[1]);
    // Set on each call, so a run without the word clears what an earlier run left behind.
    ph->setShowAnimUnlocked(c.size() >= 4 && c[3] == "unlock");
    SplashScene::loadSheets();
    eng::Ptr<eng::Scene> s = LevelScene::createScene(true);
    if (!s) return eng::JsonReply::error("cannot build the level selection");
    const int frames = eng::ScenePreparer::show(s.get(), [&driver] { driver.stepFrame(); });
    return eng::JsonReply()
        .field("category", c[1])
        .field("level", int(level))
        .field("unlock", ph->getShowAnimUnlocked())
        .field("frames", frames)
        .str();
}

std::string dialogs(const eng::CommandLine&) {
    eng::JsonReply r;
    if (LobbyScene* l = runningLayer<LobbyScene>()) {
        // A dialog that was never opened in this lobby does not exist yet and is reported as
        // false.
        r.field("unlock", l->getCategoryUnlock() != nullptr && l->getCategoryUnlock()->isVisible());
        r.field("social", l->getSocialUnlock() != nullptr && l->getSocialUnlock()->isVisible());
        DownloadCategory* dl = l->getDownloadCategory();
        r.field("download", dl != nullptr && dl->isVisible());
        r.field("downloadComplete", dl != nullptr && dl->isComplete());
        r.field("input", l->inputEnabled);
    } else if (LevelScene* v = runningLayer<LevelScene>()) {
        r.field("complete", v->getCategoryComplete() != nullptr && v->getCategoryComplete()->isVisible());
        r.field("input", v->inputEnabled);
        r.field("playableRow", v->getPlayableRow());
    } else {
        return eng::JsonReply::error("neither the lobby nor the level selection is running");
    }
    return r.str();
}

}  // namespace

void installMenuCommands(eng::ScriptDriver& driver) {
    driver.registerCommand("lobby", [&driver](const eng::CommandLine& c) { return lobby(driver, c); });
    driver.registerCommand("levels", [&driver](const eng::CommandLine& c) { return levels(driver, c); });
    driver.registerCommand("menu-dialog", dialogs);
}
