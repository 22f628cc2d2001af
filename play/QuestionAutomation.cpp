// QuestionAutomation.cpp: the `question` automation command.
#include "play/QuestionAutomation.h"

#include <functional>
#include <sstream>

#include "content/PuzzleHelper.h"
#include "engine/automation/JsonReply.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "play/GameLayer.h"

namespace {

// The last word-correct report of a screen the command made itself.
struct Report {
    // Counts up for the life of the process and is never reset by open(), so a script should
    // compare the count before and after a step.
    int count = 0;
    int word = -1;
    std::string hints;
} gReport;

// Searches depth first, the node itself before its children, and returns the first match. Null in
// gives null out, which covers a missing running scene.
GameLayer* findIn(eng::Node* n) {
    if (!n) return nullptr;
    if (auto* g = dynamic_cast<GameLayer*>(n)) return g;
    for (const auto& c : n->getChildren())
        if (GameLayer* g = findIn(c.get())) return g;
    return nullptr;
}

// Empty parts are skipped, so "1,,3" gives 1 and 3 and an empty text gives an empty list. A part
// that isn't a number is read by atoi as 0.
std::vector<int> intList(const std::string& text) {
    std::vector<int> out;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ','))
        if (!part.empty()) out.push_back(std::atoi(part.c_str()));
    return out;
}

std::string colorText(const eng::Color4B& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Writes a key and its two-number array, so the writer must be inside an open object, and it is
// left there.
void writeVec(eng::JsonReply::Writer& w, const char* k, eng::Vec2 p) {
    w.Key(k);
    w.StartArray();
    eng::JsonReply::writeNumber(w, p.x);
    eng::JsonReply::writeNumber(w, p.y);
    w.EndArray();
}

// All arguments are parsed and checked before anything changes, so a mistyped command leaves the
// selection and the screen as they were. Then it finds or makes the screen, stores the selection
// and shows it.
std::string open(const eng::CommandLine& c) {
    long long word = 0;
    if (c.size() < 3 || !eng::parseIntWord(c[2], word)) return eng::JsonReply::error("usage: question open WORD [known=..] [tags=..] [chest=I] [delay=S]");
    std::vector<int> known, tags;
    int chest = -1;
    float delay = 0.5f;
    for (size_t i = 3; i < c.size(); ++i) {
        const std::string& a = c[i];
        // rfind with position 0 is a prefix test, and each offset is the length of its prefix, 6
        // for "known=" and 5 for "tags=". Arguments may come in any order, and the last of a
        // repeated one wins.
        if (a.rfind("known=", 0) == 0) known = intList(a.substr(6));
        else if (a.rfind("tags=", 0) == 0) tags = intList(a.substr(5));
        else if (a.rfind("chest=", 0) == 0) chest = std::atoi(a.c_str() + 6);
        else if (a.rfind("delay=", 0) == 0) delay = static_cast<float>(std::atof(a.c_str() + 6));
        else return eng::JsonReply::error("unknown argument " + a);
    }
    PuzzleHelper* ph = PuzzleHelper::getInstance();
    // Rejects word numbers outside the loaded level while the value is still a long long, before
    // the narrowing cast to int further down.
    if (word < 0 || word >= ph->getTotalWords()) return eng::JsonReply::error("no such word in the level");
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return eng::JsonReply::error("no running scene");
    GameLayer* g = findIn(scene);
    // A screen already in the scene is reused and keeps its own callbacks, so its correct words
    // don't reach gReport. Only a screen made here reports there.
    if (!g) {
        eng::Ptr<GameLayer> made = GameLayer::create();
        if (!made) return eng::JsonReply::error("cannot make the question screen");
        made->setName("game-layer");
        GameLayer* raw = made.get();
        // On a correct word this stands in for the grid: it records the word and its hints, then
        // hides the screen.
        made->registerCallback(
            [raw](int w, const std::string& hints) {
                ++gReport.count;
                gReport.word = w;
                gReport.hints = hints;
                raw->hide();
            },
            nullptr);
        // Once added to the scene, the screen is found by findIn(), so later commands, another
        // open included, use this same one.
        scene->addChild(made.get(), 1001);
        g = raw;
    }
    // show() receives only the delay, so the word, known letters, tags and chest must be in the
    // shared PuzzleHelper before it is called. Known letters and chest are overwritten even when
    // not given, so nothing carries over from an earlier open.
    ph->setSelectedWordNum(static_cast<int>(word));
    ph->setSelectedWordInfo(known, tags);
    ph->setChestLetterPos(chest);
    g->show(delay);
    eng::JsonReply r;
    r.field("word", g->getCurrentWord());
    return r.str();
}

}  // namespace

GameLayer* findQuestionScreen() { return findIn(eng::Director::getInstance()->getRunningScene()); }

// Writes the simple values through r.field(), then the lists through the reply's own writer, so
// everything lands in one object. Each array and object must be closed before r.str(), or the JSON
// is broken.
std::string questionStateJson(GameLayer* g) {
    if (!g) return eng::JsonReply::error("no question screen");
    eng::JsonReply r;
    r.field("word", g->getCurrentWord());
    r.field("wordNum", g->getSelectedWordNum());
    r.field("visible", g->isVisible());
    r.field("showing", g->getShowing());
    r.field("answered", g->isAnswered());
    r.field("small", g->isSmallSlots());
    r.field("removeUsed", g->isRemoveUsed());
    // These three come from gReport, not from the given layer, and keep their last values after
    // the screen is closed or another one is opened.
    r.field("reports", gReport.count);
    r.field("reportWord", gReport.word);
    r.field("reportHints", gReport.hints);
    r.field("description", g->getClueDescription().getDescription());
    r.field("descriptionShown", g->getClueDescription().isShowing());
    auto& w = r.writer();
    w.Key("slots");
    w.StartArray();
    for (const auto& s : g->getAnswerKeys()) {
        w.StartObject();
        writeVec(w, "pos", s->getPosition());
        w.Key("size");
        eng::JsonReply::writeNumber(w, s->getContentSize().width);
        w.Key("value");
        w.String(s->getValue().c_str());
        w.Key("ch");
        w.String(s->getCH().c_str());
        w.Key("visible");
        w.Bool(s->isVisible());
        w.Key("z");
        w.Int(s->getLocalZOrder());
        w.Key("frame");
        w.String(s->getFrameName().c_str());
        w.Key("chest");
        w.Bool(s->getChildByName("chest") != nullptr);
        w.EndObject();
    }
    w.EndArray();
    w.Key("keys");
    w.StartArray();
    // Keys are listed in getKeys() order, so a key's position in this array is the number to pass
    // to tap-key.
    for (const auto& k : g->getKeys()) {
        w.StartObject();
        w.Key("letter");
        w.String(k->getLetter().c_str());
        writeVec(w, "pos", k->getPosition());
        w.Key("scale");
        eng::JsonReply::writeNumber(w, k->getScale());
        w.Key("moved");
        w.Int(k->getMovedAnswerKeyPosition());
        w.Key("exposed");
        w.Bool(k->getExposed());
        w.Key("removed");
        w.Bool(k->getRemoved());
        w.Key("busy");
        w.Bool(k->getBusy());
        w.Key("visible");
        w.Bool(k->isVisible());
        w.Key("z");
        w.Int(k->getLocalZOrder());
        w.Key("color");
        // The colour is that of the letter's label, which changeColor() sets, not that of the key
        // sprite.
        w.String(colorText(k->getLabelLetter()->getTextColor()).c_str());
        w.EndObject();
    }
    w.EndArray();
    w.Key("numbers");
    w.StartArray();
    for (const auto& l : g->getNumberLabels()) {
        w.StartObject();
        w.Key("slot");
        // The label's tag is reported as its slot, tying the number to an entry of the slots
        // array.
        w.Int(l->getTag());
        w.Key("text");
        w.String(l->getString().c_str());
        writeVec(w, "pos", l->getPosition());
        w.Key("color");
        w.String(colorText(l->getTextColor()).c_str());
        w.Key("visible");
        w.Bool(l->isVisible());
        w.EndObject();
    }
    w.EndArray();
    w.Key("sounds");
    w.StartArray();
    for (const auto& s : g->getSoundLog()) w.String(s.c_str());
    w.EndArray();
    // The clue's own texture keys come first, then those of the whole cache. Comparing the two
    // lists shows what else is still loaded.
    w.Key("clueTextures");
    w.StartArray();
    for (const auto& t : g->getClue().getTextureKeys()) w.String(t.c_str());
    w.EndArray();
    w.Key("cachedTextures");
    w.StartArray();
    for (const auto& t : eng::TextureCache::getInstance()->getLoadedTextureKeys()) w.String(t.c_str());
    w.EndArray();
    return r.str();
}

void registerQuestionAutomation(eng::ScriptDriver& driver) {
    driver.registerCommand("question", [](const eng::CommandLine& c) -> std::string {
        if (c.size() < 2) return eng::JsonReply::error("usage: question open|close|state|tap-key");
        const std::string& sub = c[1];
        // open is handled before the lookup because it can make the screen itself. The other
        // subcommands need one that exists.
        if (sub == "open") return open(c);
        GameLayer* g = findQuestionScreen();
        if (!g) return eng::JsonReply::error("no question screen");
        if (sub == "close") {
            g->hide();
            return eng::JsonReply::ok();
        }
        if (sub == "state") return questionStateJson(g);
        if (sub == "tap-key") {
            long long i = 0;
            // The tests run left to right: the argument must exist before it is parsed, and parse
            // before its range is checked against the actual number of keys.
            if (c.size() < 3 || !eng::parseIntWord(c[2], i) || i < 0 || i >= static_cast<long long>(g->getKeys().size()))
                return eng::JsonReply::error("usage: question tap-key 0..15");
            Key* k = g->getKeys()[static_cast<size_t>(i)].get();
            const eng::Vec2 p = k->convertToWorldSpaceAR(eng::Vec2(0, 0));
            eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
            // The tap goes through the dispatcher rather than straight to the key, so paused
            // listeners and nodes that take the touch first behave as for a player. Both calls use
            // id 9 to form one touch. The reply tells where the tap went, not whether the key
            // reacted.
            d->touchBegan(9, p);
            d->touchEnded(9, p);
            eng::JsonReply r;
            r.key("at");
            r.writer().StartArray();
            eng::JsonReply::writeNumber(r.writer(), p.x);
            eng::JsonReply::writeNumber(r.writer(), p.y);
            r.writer().EndArray();
            return r.str();
        }
        return eng::JsonReply::error("unknown question command " + sub);
    });
}
