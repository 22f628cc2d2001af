// AchievementAutomation.cpp: the book's state, the scene's filter and panel, and the popup.
#include "rewards/AchievementAutomation.h"

#include "app/SceneHooks.h"
#include "app/TvrLayer.h"
#include "engine/automation/JsonReply.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Director.h"
#include "rewards/AchievementPopup.h"
#include "rewards/Achievements.h"
#include "rewards/AchievementsScene.h"

namespace {

// Answers two script commands with JSON built from live game state. installAchievementCommands
// binds each command name to its handler, which reads the Achievements book or the layer of the
// running scene. Both handlers find that layer through this function; it gives null when no scene
// runs or the tagged child is not a TvrLayer, so they test the result before using it.
TvrLayer* runningLayer() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? dynamic_cast<TvrLayer*>(s->getChildByTag(TvrLayer::kLayerTag)) : nullptr;
}

void list(eng::JsonReply& r, const char* key, const std::vector<std::string>& ids) {
    r.key(key);
    auto& w = r.writer();
    w.StartArray();
    for (const std::string& id : ids) eng::JsonReply::writeString(w, id);
    w.EndArray();
}

// `achievements`: the book; with the scene on screen also its filter, rows and open panel.
// `achievements open`: the side menu's way into the scene.
std::string achievements(const eng::CommandLine& c) {
    // The reply confirms the request alone; it does not tell whether the scene is on screen yet.
    if (c.size() >= 2 && c[1] == "open") {
        SceneHooks::get().requestAchievements();
        return eng::JsonReply().field("requested", true).str();
    }
    if (c.size() >= 2) return eng::JsonReply::error("usage: achievements [open]");
    Achievements* book = Achievements::getInstance();
    eng::JsonReply r;
    list(r, "ids", book->getAchievementIds());
    list(r, "unlocked", book->getUnlockedAchievementIds());
    list(r, "pending", book->getPendingIds());
    r.key("progress");
    auto& w = r.writer();
    w.StartObject();
    // Locked ids only, with the number last stored by a check or by refreshProgress; nothing is
    // recounted here.
    for (const std::string& id : book->getLockedAchievementIds()) {
        w.Key(id.c_str());
        w.Int(book->getProgress(id));
    }
    w.EndObject();
    r.field("percent", book->getCompletionPercent());
    // The cast of a null layer gives null too, so this also covers having no running scene.
    if (auto* s = dynamic_cast<AchievementsScene*>(runningLayer())) {
        r.field("visibility", int(s->getVisibility()));
        list(r, "listed", s->getListedIds());
        r.field("open", s->getOpenId());
        r.field("panel", s->getDetailPanel() != nullptr);
        r.field("scenePercent", s->getPercent());
    }
    return r.str();
}

std::string popup(const eng::CommandLine&) {
    TvrLayer* l = runningLayer();
    if (!l) return eng::JsonReply::error("no scene with a popup is running");
    AchievementPopup* p = l->getAchievementPopup();
    eng::JsonReply r;
    // A layer without a popup is no error: it reports not visible, an empty id and 0 coins.
    r.field("visible", p != nullptr && p->isVisible());
    r.field("id", p ? p->getAchievementId() : std::string());
    r.field("shownCoins", p ? p->getShownCoins() : 0);
    return r.str();
}

}  // namespace

void installAchievementCommands(eng::ScriptDriver& driver) {
    driver.registerCommand("achievements", achievements);
    driver.registerCommand("achievement-popup", popup);
}
