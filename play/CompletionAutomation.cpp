// CompletionAutomation.cpp: `completion state` and `completion current-level N`.
#include "play/CompletionAutomation.h"

#include "content/PuzzleHelper.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/SettingsStore.h"
#include "play/GridScene.h"

namespace {

// Looks the grid up by its layer tag under the running scene. The result is null with no scene, no
// child of that tag, or a child that is not a GridScene, so callers need a single null test.
GridScene* runningGrid() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? dynamic_cast<GridScene*>(s->getChildByTag(TvrLayer::kLayerTag)) : nullptr;
}

std::string state() {
    GridScene* g = runningGrid();
    if (!g) return eng::JsonReply::error("the grid is not the running scene");
    eng::JsonReply r;
    r.field("level", g->getLevelNumber());
    r.field("levelFinished", g->isLevelFinished());
    // The key and its value go out in two separate calls here, and the cell array below likewise,
    // so nothing may be written between a key and its value.
    r.key("placementDuration");
    eng::JsonReply::writeNumber(r.writer(), g->getPlacementDuration());
    r.key("placedCells");
    r.writer().StartArray();
    for (int i : g->getPlacedCells()) r.writer().Int(i);
    r.writer().EndArray();
    // The dialog may be null. The reply then still has the same fields, with false for the flags,
    // -1 for the type and an empty cost.
    Hint* h = g->getHintDialog();
    r.field("hintDialog", h != nullptr && h->isVisible());
    r.field("hintType", h ? int(h->getType()) : -1);
    r.field("hintVideo", h != nullptr && h->isVideoShown());
    r.field("hintCost", h ? h->getCostLabel()->getString() : std::string());
    r.field("doubleReward", g->getDoubleRewardPopup() != nullptr && g->getDoubleRewardPopup()->isVisible());
    GameLayer* q = g->getGameLayer();
    r.field("tutorialStep", q ? q->getTutorialStep() : -1);
    r.field("hintTutorial", q != nullptr && q->getHintTutorialOk() != nullptr);
    return r.str();
}

// The player's current level of the grid's category moves on while the grid stays on its level,
// as when a cloud restore lands during play: the grid then replays a completed level.
std::string currentLevel(const eng::CommandLine& c) {
    long long level = 0;
    // The size test comes first, so c[2] is read only when it exists. Both ends of the range are
    // accepted: 0 and 10 pass, while 11 gets the usage text and changes no setting.
    if (c.size() < 3 || !eng::parseIntWord(c[2], level) || level < 0 || level > 10)
        return eng::JsonReply::error("usage: completion current-level 0..10");
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    const std::string category = ph->getCategory();
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    // The level is stored and flushed before the helper is initialised again for the same
    // category. The reply then gives the level the helper reports, not the number typed.
    store->setIntegerForKey("category_" + category + "_level", int(level));
    store->flush();
    if (!ph->init(category, false)) return eng::JsonReply::error("cannot read the category");
    eng::JsonReply r;
    r.field("level", ph->getLevel());
    return r.str();
}

}  // namespace

void installCompletionCommands(eng::ScriptDriver& driver) {
    driver.registerCommand("completion", [](const eng::CommandLine& c) -> std::string {
        // A bare `completion` fails both size tests and falls through to the usage text.
        if (c.size() >= 2 && c[1] == "state") return state();
        if (c.size() >= 2 && c[1] == "current-level") return currentLevel(c);
        return eng::JsonReply::error("usage: completion state | completion current-level N");
    });
}
