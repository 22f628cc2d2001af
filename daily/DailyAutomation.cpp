// DailyAutomation.cpp: the `daily` command for scripts that test the daily quiz.
#include "daily/DailyAutomation.h"

#include <cstdio>

#include "daily/DailyQuizHelper.h"
#include "daily/DailyQuizScene.h"
#include "engine/automation/JsonReply.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "app/MpbLabel.h"
#include "engine/ui/Button.h"

namespace {

// Backs a script command that either opens the quiz calendar or reports the quiz state as one JSON
// reply. The report takes clock and download facts from the helper singleton, then looks for a
// calendar in the running scene and, if there is one, reads its fields and child nodes. Without a
// calendar that part of the reply is null. Nothing is cached between calls, so each reply shows
// the state at that moment.
DailyQuizScene* runningCalendar() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? dynamic_cast<DailyQuizScene*>(s->getChildByTag(TvrLayer::kLayerTag)) : nullptr;
}

// A null parent, a missing child and a child that is not a label all give an empty string, so the
// reply keeps its keys whatever the band shows.
std::string labelText(eng::Node* parent, const char* name) {
    auto* l = parent ? dynamic_cast<eng::Label*>(parent->getChildByName(name)) : nullptr;
    return l ? l->getString() : "";
}

std::string state() {
    DailyQuizHelper* h = DailyQuizHelper::getInstance();
    eng::JsonReply r;
    // tm counts years from 1900 and months from 0, hence the additions below; a typical result is
    // "2024-03-05 07:09".
    const std::tm t = h->getLocalTime();
    char when[40];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    r.field("synced", h->canShowDailyQuiz()).field("quizTime", std::string(when));
    r.field("timeRequests", h->timeRequestsSent());
    r.field("metadata", h->isMetadataLoaded()).field("iconPack", h->isSmileyPackReady());
    r.field("observer", h->hasProgressObserver());
    DailyQuizScene* c = runningCalendar();
    if (!c) {
        r.nullField("calendar");
        return r.str();
    }
    auto& w = r.key("calendar").writer();
    w.StartObject();
    w.Key("month");
    w.Int(c->getMonth());
    w.Key("year");
    w.Int(c->getYear());
    w.Key("selected");
    w.Int(c->getSelectedDay());
    w.Key("input");
    w.Bool(c->inputEnabled);
    w.Key("hintStep");
    w.Int(c->getHintStep());
    w.Key("cells");
    w.StartArray();
    for (eng::Node* n : c->getCalendarLayer()->getChildren()) {
        const std::string& name = n->getName();
        if (name.rfind("day-", 0) != 0) continue;
        // The number starts after the four characters of "day-": "day-12" gives 12 and "day--3"
        // gives -3, the negative marking a cell of the previous month.
        const int day = std::atoi(name.c_str() + 4);
        const eng::Vec2 p = c->getCalendarLayer()->convertToWorldSpace(n->getPosition());
        w.StartArray();
        w.Int(day);
        // Negative days are never passed to typeOfDay; they get the previous-month type directly.
        w.Int(day < 0 ? DailyQuizScene::PREVIOUS_MONTH : c->typeOfDay(day));
        eng::JsonReply::writeNumber(w, p.x);
        eng::JsonReply::writeNumber(w, p.y);
        w.EndArray();
    }
    w.EndArray();
    eng::Node* band = c->getBand();
    w.Key("action");
    eng::Button* b = c->getActionButton();
    eng::JsonReply::writeString(w, b ? b->getTitleText() : "");
    if (b) {
        // The button position is relative to the band, so the band converts it to the world
        // position a script can tap.
        const eng::Vec2 p = band->convertToWorldSpace(b->getPosition());
        w.Key("actionAt");
        w.StartArray();
        eng::JsonReply::writeNumber(w, p.x);
        eng::JsonReply::writeNumber(w, p.y);
        w.EndArray();
    }
    for (auto [key, name] : {std::pair{"cost", "cost"}, std::pair{"date", "date"}, std::pair{"label", "day-label"},
                             std::pair{"completed", "completed"}}) {
        w.Key(key);
        eng::JsonReply::writeString(w, labelText(band, name));
    }
    w.Key("progress");
    eng::JsonReply::writeString(w, c->getProgressText() ? c->getProgressText()->getString() : "");
    w.EndObject();
    return r.str();
}

std::string daily(const eng::CommandLine& c) {
    if (c.size() >= 2 && c[1] == "calendar") {
        long long y = -1, m = -1;
        // Both words must parse before the month is range-checked, so "daily calendar 2020 13"
        // gets the usage reply. Without arguments both values stay -1.
        if (c.size() >= 4 && (!eng::parseIntWord(c[2], y) || !eng::parseIntWord(c[3], m) || m < 1 || m > 12))
            return eng::JsonReply::error("usage: daily calendar [YEAR MONTH]");
        eng::Ptr<eng::Scene> s = DailyQuizScene::createScene(int(y), int(m));
        if (!s) return eng::JsonReply::error("cannot build the calendar");
        eng::Director* d = eng::Director::getInstance();
        // The first scene has to be started with runWithScene; replaceScene needs one already
        // running.
        if (d->getRunningScene())
            d->replaceScene(s.get());
        else
            d->runWithScene(s.get());
        return eng::JsonReply().field("opened", true).str();
    }
    if (c.size() >= 2) return eng::JsonReply::error("usage: daily [calendar [YEAR MONTH]]");
    return state();
}

}  // namespace

void installDailyCommands(eng::ScriptDriver& driver) { driver.registerCommand("daily", daily); }
