// RewardsAutomation.cpp: dialog, reward-scene and rewards for scripts that test the rewards.
#include "rewards/RewardsAutomation.h"

#include "app/TvrLayer.h"
#include "engine/automation/JsonReply.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Director.h"
#include "engine/render/SpriteFrameCache.h"
#include "rewards/BonusCoins.h"
#include "rewards/ChestRoomScene.h"
#include "rewards/EnjoyCoins.h"
#include "rewards/Rate.h"
#include "rewards/RetentionHelper.h"
#include "rewards/SlotMachineScene.h"
#include "rewards/TodayReward.h"

namespace {

// Gives test scripts three commands that open reward dialogs, start reward scenes and report their
// state as JSON. The dialog and state commands work on the running scene's tagged layer, which
// this helper finds; the scene command builds a new scene and puts it on the director. Scripts
// usually open something first, then read the state command for button positions to tap. Without a
// suitable layer this returns null: the dialog command answers with an error, while the state
// command still replies with an empty scene name.
TvrLayer* runningLayer() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? dynamic_cast<TvrLayer*>(s->getChildByTag(TvrLayer::kLayerTag)) : nullptr;
}

// A script may ask for a reward scene before another scene has loaded the sheets, and the scenes
// look up their pictures by frame name. Sheets already in the cache are skipped.
void ensureSheets() {
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    for (int i = 0; i < 4; ++i) {
        const std::string plist = "game-" + std::to_string(i) + ".plist";
        if (!cache->isSpriteFramesWithFileLoaded(plist))
            cache->addSpriteFramesWithFile(plist, "game-" + std::to_string(i) + ".png");
    }
}

// Writes the node's centre in world coordinates as a pair. A missing node becomes null, so the key
// is still present and a script can tell that the button is not there now.
void position(eng::JsonReply& r, const char* key, eng::Node* n) {
    eng::JsonReply::Writer& w = r.key(key).writer();
    if (!n) {
        w.Null();
        return;
    }
    const eng::Vec2 p = n->convertToWorldSpace(eng::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    w.StartArray();
    eng::JsonReply::writeNumber(w, p.x);
    eng::JsonReply::writeNumber(w, p.y);
    w.EndArray();
}

std::string dialog(const eng::CommandLine& c) {
    // The command word itself is element 0, so one argument makes a size of 2.
    if (c.size() != 2) return eng::JsonReply::error("usage: dialog today-reward|rate|enjoy-coins|bonus-coins");
    TvrLayer* layer = runningLayer();
    if (!layer) return eng::JsonReply::error("no scene with a coin bar is running");
    std::string name = c[1];
    // Drops the seven characters of "dialog-", so "dialog-rate" and "rate" take the same branch.
    // The reply carries the short name, the error below the word as typed.
    if (name.rfind("dialog-", 0) == 0) name = name.substr(7);
    bool visible = false;
    if (name == "today-reward") {
        layer->showTodayRewardDialog(true);
        // The getter is checked for null first, so a dialog that could not be made is reported as
        // not visible instead of crashing the script.
        visible = layer->getTodayReward() && layer->getTodayReward()->isVisible();
    } else if (name == "rate") {
        layer->showRateDialog(true);
        visible = layer->getRate() && layer->getRate()->isVisible();
    } else if (name == "enjoy-coins") {
        layer->showEnjoyCoinsDialog(true);
        visible = layer->getEnjoyCoins() && layer->getEnjoyCoins()->isVisible();
    } else if (name == "bonus-coins") {
        layer->awardBonusCoins();
        // Bonus coins have no getter used here; the burst counts as visible when the layer has a
        // child of that name after the call.
        visible = layer->getChildByName("BonusCoins") != nullptr;
    } else {
        return eng::JsonReply::error("unknown dialog " + c[1]);
    }
    return eng::JsonReply().field("dialog", name).field("visible", visible).str();
}

std::string rewardScene(const eng::CommandLine& c) {
    ensureSheets();
    eng::Ptr<eng::Scene> s;
    if (c.size() >= 2 && c[1] == "chest" && c.size() <= 3) {
        if (c.size() == 3 && c[2] != "daily") return eng::JsonReply::error("usage: reward-scene chest [daily]");
        s = ChestRoomScene::createScene(c.size() == 3);
    } else if (c.size() >= 2 && c[1] == "slot" && c.size() <= 3) {
        // Day 0 means that no day was given and selects the slot machine shown after a level. A
        // typed 0 is refused, so it cannot be mistaken for that case.
        long long day = 0;
        if (c.size() == 3 && (!eng::parseIntWord(c[2], day) || day < 1 || day > 100000))
            return eng::JsonReply::error("DAY must be 1 to 100000");
        // The slot scene draws, pays and records its prize while it is being built, so this
        // command changes the real balance, and with a day also that day's stored coins. Day 12
        // gets no second roll; day 31 does.
        if (day > 0)
            s = SlotMachineScene::createScene(RetentionHelper::getInstance()->getRewardMatrix(int(day)), day > 30, int(day));
        else
            s = SlotMachineScene::createScene({}, true);
    } else {
        return eng::JsonReply::error("usage: reward-scene chest [daily] | slot [DAY]");
    }
    if (!s) return eng::JsonReply::error("cannot build the scene");
    eng::Director* d = eng::Director::getInstance();
    // Pushing keeps the present scene underneath, so a daily slot machine can pop back to it. With
    // nothing running there is nothing to push onto, so the director is started with the new
    // scene.
    if (d->getRunningScene())
        d->pushScene(s.get());
    else
        d->runWithScene(s.get());
    return eng::JsonReply().field("scene", s->getName()).field("scenes", int(d->getSceneCount())).str();
}

std::string rewards(const eng::CommandLine&) {
    TvrLayer* layer = runningLayer();
    eng::JsonReply r;
    r.field("scenes", int(eng::Director::getInstance()->getSceneCount()));
    // A cast from a null layer is null too, so without a layer both casts fail and the last branch
    // answers.
    if (auto* room = dynamic_cast<ChestRoomScene*>(layer)) {
        r.field("scene", "chest");
        r.field("best", room->getBestReward());
        r.field("bestGiven", room->isBestGiven());
        r.field("allowed", room->areChestsAllowed());
        r.field("input", room->isChestInputEnabled());
        r.field("leaving", room->isLeaving());
        r.field("daily", room->isFromDailyQuiz());
        auto& w = r.key("opened").writer();
        w.StartArray();
        for (int t : room->getOpenedChests()) w.Int(t);
        w.EndArray();
        auto& p = r.key("paid").writer();
        p.StartArray();
        for (int v : room->getChestCoins()) p.Int(v);
        p.EndArray();
        auto& ch = r.key("chests").writer();
        ch.StartArray();
        for (eng::Node* n : room->getContentLayer()->getChildren()) {
            // The content layer holds other nodes as well, such as the video and close buttons;
            // only those named "chest" are listed, in child order.
            if (n->getName() != "chest") continue;
            const eng::Vec2 at = n->convertToWorldSpace(eng::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
            ch.StartArray();
            eng::JsonReply::writeNumber(ch, at.x);
            eng::JsonReply::writeNumber(ch, at.y);
            ch.EndArray();
        }
        ch.EndArray();
        position(r, "watch_ad", room->getContentLayer()->getChildByName("watch_ad"));
        position(r, "lose", room->getContentLayer()->getChildByName("close"));
        position(r, "close", room->getCloseButton());
    } else if (auto* slot = dynamic_cast<SlotMachineScene*>(layer)) {
        r.field("scene", "slot");
        r.field("selected", slot->getSelectedIndex());
        // The index is -1 for an empty table, so it is tested before it is used as a subscript.
        // After a second roll this is the second prize alone, not the sum of both.
        r.field("won", slot->getSelectedIndex() >= 0 ? slot->getTable()[size_t(slot->getSelectedIndex())].coins : 0);
        r.field("daily", slot->isDailyMode());
        r.field("day", slot->getRewardDay());
        r.field("rollAgain", slot->isRollAgainOffered());
        r.field("rolls", slot->getRolls());
        r.field("leaving", slot->isLeaving());
        auto& t = r.key("table").writer();
        t.StartArray();
        for (const SMReward& p : slot->getTable()) {
            t.StartArray();
            t.Int(p.coins);
            t.Int(p.weight);
            t.EndArray();
        }
        t.EndArray();
        // These buttons are added only when the spin ends, so scripts see null until then and can
        // poll for them. The button may still be growing when its position first appears.
        position(r, "watch_ad", slot->getChildByName("watch_ad"));
        position(r, "continue", slot->getChildByName("continue"));
        position(r, "close", slot->getCloseButton());
    } else {
        r.field("scene", layer ? layer->getClassName() : "");
    }
    // The dialogs belong to the layer, not to a kind of scene, so they are reported after either
    // reward scene or another one. A dialog whose getter gives null adds no keys at all.
    if (layer) {
        if (TodayReward* t = layer->getTodayReward()) {
            r.field("todayReward", t->isVisible());
            position(r, "roll", t->getPanel()->getChildByName("roll_for_coins"));
        }
        if (EnjoyCoins* e = layer->getEnjoyCoins()) {
            r.field("enjoyCoins", e->isVisible());
            position(r, "claim", e->getClaimButton());
        }
        if (Rate* rate = layer->getRate()) {
            r.field("rate", rate->isVisible());
            position(r, "rateTheApp", rate->getPanel()->getChildByName("rate-the-app"));
            position(r, "notNow", rate->getPanel()->getChildByName("not-now"));
        }
    }
    return r.str();
}

}  // namespace

// The words registered here are the ones scripts type, and they reach the handlers as the first
// element of the command line.
void installRewardCommands(eng::ScriptDriver& driver) {
    driver.registerCommand("dialog", dialog);
    driver.registerCommand("reward-scene", rewardScene);
    driver.registerCommand("rewards", rewards);
}
