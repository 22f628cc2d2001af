// GameLayerPlay.cpp: tapping and typing letters, the move animations and the answer check.
#include <rapidjson/document.h>

#include "app/MpbGame.h"
#include "content/JsonRead.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Animate.h"
#include "engine/render/SpriteFrameCache.h"
#include "play/GameLayer.h"
#include "platform/PlatformCalls.h"

namespace {

// Frames "fmt" with indices from..to (either direction) at the given delay per frame.
eng::Animate* frameRun(const char* fmt, int from, int to, float delay) {
    // Both end indices are included, so 14 down to 0 gives 15 frames. Names missing from the cache
    // are skipped, which makes the run shorter instead of failing.
    std::vector<eng::Ptr<eng::Ref>> frames;
    eng::SpriteFrameCache* c = eng::SpriteFrameCache::getInstance();
    const int stepDir = from <= to ? 1 : -1;
    for (int i = from;; i += stepDir) {
        char name[64];
        std::snprintf(name, sizeof name, fmt, i);
        if (eng::SpriteFrame* f = c->getSpriteFrameByName(name)) frames.emplace_back(f);
        // The end test sits after the frame is added, so one loop serves both directions and a run
        // with from equal to to still yields its single frame.
        if (i == to) break;
    }
    return eng::Animate::create(eng::Animation::create(frames, delay).get());
}

const eng::Color3B kWhite(255, 255, 255);
const eng::Color3B kBlack(0, 0, 0);
const eng::Color3B kRed(255, 0, 0);

}  // namespace

void GameLayer::handleKeyPress(Key* key) {
    // Once the answer is right the letters stay where they are.
    if (!key || answered_) return;
    // Position -1 means the key is on the keyboard. occupy() both tests and claims a slot, so the
    // letter lands in the first slot that accepts it; when none does, the press changes nothing.
    if (key->getMovedAnswerKeyPosition() == -1) {
        for (auto& slot : slots_) {
            if (!slot->occupy(key->getLetter())) continue;
            key->setMovedAnswerKeyPosition(slot->getNumber());
            // Remembers the order of placing, so takeBackLastLetter can undo from the end.
            placedOrder_.push_back(key);
            onKeyMoveAnim(key, slot.get(), 0);
            if (tutorialStep_ == 0)
                scheduleOnce([this](float dt) { updateKeyHighlightFrames(dt); }, 0.1f, "updateKeyHighlightFrames");
            return;
        }
        return;
    }
    const int at = key->getMovedAnswerKeyPosition();
    if (at < 0 || at >= static_cast<int>(slots_.size())) return;
    AnswerKey* slot = slots_[at].get();
    // The slot is freed at once, before the animation ends, so another letter can enter it while
    // this key is still going home. onKeyMoveAnim stops the slot's running actions for that
    // reason.
    slot->unOccupy();
    onKeyUnMoveAnim(key, slot);
    key->setMovedAnswerKeyPosition(-1);
    std::erase(placedOrder_, key);
    // The return takes about 0.58 seconds (0.3 of delay plus 17 frames at 1/60), so a 0.6 second
    // wait updates the highlight just after the key is home.
    if (tutorialStep_ == 0)
        scheduleOnce([this](float dt) { updateKeyHighlightFrames(dt); }, 0.6f, "updateKeyHighlightFrames");
}

// The slot and the key's position are already settled by the caller; this only shows it. The key
// stays busy until the last step, which blocks further presses on it and holds back the answer
// check in onKeyMoved.
void GameLayer::onKeyMoveAnim(Key* key, AnswerKey* slot, float delay) {
    key->setBusy(true);
    const SlotMetrics m = slotMetrics(small_);
    // The normal scale is read before the bounce starts, so the letter grows to 1.25 times it and
    // comes back to exactly that value.
    const float base = key->getLabelLetter()->getMpbScale();
    MpbLabel* letter = key->getLabelLetter();
    MpbLabel* number = numberLabelAt(slot->getNumber());
    const bool first = slot->getNumber() == 0;
    const eng::Vec2 target = slot->getPosition();
    const float size = m.size;

    // A slot taken back a moment ago may still be turning white: the new letter wins.
    slot->stopAllActions();
    // The key plays its frames at the old place, jumps to the slot and is rescaled there. The 0.2
    // second delay covers the letter's bounce of 0.1 up and 0.1 down, so with no starting delay
    // the key is busy for about 0.48 seconds. Busy must be cleared before onKeyMoved, which gives
    // up while any key is busy.
    key->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay), eng::CallFunc::create([this] { playSound("sounds/Guess_Letter_Add.mp3"); }),
         frameRun("green-key-disapear-%02d.png", 0, 16, 1.0f / 60.0f), eng::Place::create(target),
         eng::ScaleTo::create(0, m.pitch / 69.0f), eng::CallFunc::create([letter, base] {
             letter->runAction(eng::Sequence::create(
                 {eng::ScaleTo::create(0.1f, 1.25f * base), eng::ScaleTo::create(0.1f, base)}));
         }),
         eng::DelayTime::create(0.2f), eng::CallFunc::create([this, key] {
             key->setBusy(false);
             onKeyMoved();
         })}));
    // The content size is set at the end so the slot finishes at the metric size, whatever the
    // frames measure.
    slot->runAction(eng::Sequence::create({eng::DelayTime::create(delay), frameRun("white-to-green-key-%02d.png", 0, 14, 1.0f / 60.0f),
                                           eng::CallFunc::create([slot, size] { slot->setContentSize(eng::Size(size, size)); })}));
    if (number) {
        number->runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::FadeOut::create(0.1f),
                                                 eng::CallFunc::create([number, first] {
                                                     // The colour changes while the label is faded out,
                                                     // so no jump is seen. Other slots need no change
                                                     // because their numbers are white from the start.
                                                     if (first) number->setColor(kWhite);
                                                 }),
                                                 eng::FadeIn::create(0.1f)}));
    }
}

void GameLayer::onKeyUnMoveAnim(Key* key, AnswerKey* slot) {
    key->setBusy(true);
    playSound("sounds/Guess_Letter_Remove.mp3");
    // Clears the red of a wrong answer at once. resetColorCallback skips keys that have left their
    // slots, so it would not do this later.
    key->changeColor(kWhite);
    const float size = slotMetrics(small_).size;
    MpbLabel* letter = key->getLabelLetter();
    MpbLabel* number = numberLabelAt(slot->getNumber());
    const bool first = slot->getNumber() == 0;

    // The 0.25 second wait keeps the slot's change close to the moment the key leaves it, at 0.3
    // seconds.
    slot->runAction(eng::Sequence::create({eng::DelayTime::create(0.25f), frameRun("white-to-green-key-%02d.png", 14, 0, 1.0f / 60.0f),
                                           eng::CallFunc::create([slot, size] { slot->setContentSize(eng::Size(size, size)); })}));
    // The letter is gone after 0.1 seconds and starts to return at 0.35. The key jumps home at
    // 0.3, so the letter is not seen moving across the screen.
    letter->runAction(eng::Sequence::create({eng::FadeOut::create(0.1f), eng::DelayTime::create(0.25f), eng::Show::create(),
                                             eng::FadeIn::create(0.2f)}));
    key->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.3f), eng::Place::create(key->getInitialPoint()), eng::ScaleTo::create(0, 1.0f),
         frameRun("green-key-disapear-%02d.png", 16, 0, 1.0f / 60.0f), eng::CallFunc::create([this, key] {
             key->setBusy(false);
             onKeyUnMoved();
             // Another letter may have filled the answer while this one went home: the last
             // animation to end checks it, whichever way it moved.
             onKeyMoved();
         })}));
    if (number) {
        number->runAction(eng::Sequence::create({eng::FadeOut::create(0.1f), eng::CallFunc::create([number, first] {
                                                     if (first) number->setColor(kBlack);
                                                 }),
                                                 eng::FadeIn::create(0.1f)}));
    }
}

// Runs at the end of each key animation but goes on only when every slot is filled and no key is
// busy. If two keys are moving, the first to finish returns here and the last one does the check.
void GameLayer::onKeyMoved() {
    for (auto& s : slots_)
        if (!s->isOccupied()) return;
    for (auto& k : keys_)
        if (k->getBusy()) return;
    bool correct = true;
    for (auto& s : slots_) correct = correct && s->isCorrect();
    if (correct) {
        handleCorrect();
        return;
    }
    // A wrong answer leaves the letters in place and marks only the placed keys red for half a
    // second; the player takes letters back to try again.
    for (auto& k : keys_)
        if (k->getMovedAnswerKeyPosition() != -1) k->changeColor(kRed);
    scheduleOnce([this](float dt) { resetColorCallback(dt); }, 0.5f, "resetColorCallback");
    playSound("sounds/Guess_Incorrect.mp3");
}

void GameLayer::resetColorCallback(float) {
    for (auto& k : keys_)
        if (k->getMovedAnswerKeyPosition() != -1) k->changeColor(kWhite);
}

void GameLayer::handleCorrect() {
    if (answered_) return;
    // Set before anything else so a second call returns at once. The flag also makes
    // handleKeyPress ignore keys and stops saveKeysState from writing.
    answered_ = true;
    for (auto& k : keys_)
        if (k->getMovedAnswerKeyPosition() == -1) k->setVisible(false);
    removeTutorialData();
    // The word number and hints are copied now, because the callback runs half a second later and
    // must report this question even if wordNum_ has changed by then.
    const std::string used = helper_->getUsedHints(wordNum_);
    const int word = wordNum_;
    scheduleOnce(
        [this, word, used](float) {
            if (wordCorrect_) wordCorrect_(word, used);
        },
        0.5f, "wordCorrect");
    playSound("sounds/Guess_Correct.mp3");
    trackQuestionComplete(word, used, false);
}

void GameLayer::trackQuestionComplete(int word, const std::string& usedHints, bool) {
    {
        // Passing the allocator makes rapidjson copy each string into the document, so the values
        // stay valid after the temporary strings are gone.
        rapidjson::Document d;
        d.SetObject();
        auto& a = d.GetAllocator();
        d.AddMember("Puzzle Type", rapidjson::Value(puzzleTypeName(helper_->getWordHintType(word)).c_str(), a), a);
        // The hint list arrives as JSON text, so "[]" means none was used and anything else is
        // reported as "true".
        d.AddMember("Hint Used", rapidjson::Value(usedHints == "[]" ? "false" : "true", a), a);
        PCTrackEvent("Question Completed", jsonread::write(d));
    }
    const std::string category = helper_->getCategory();
    // Categories whose name contains "dailyquiz" send only the first event.
    if (category.find("dailyquiz") == std::string::npos) {
        rapidjson::Document d;
        d.SetObject();
        auto& a = d.GetAllocator();
        d.AddMember("category_name", rapidjson::Value(category.c_str(), a), a);
        // The level counts from zero inside the game, so level 0 is reported as 1.
        d.AddMember("level_number", helper_->getLevel() + 1, a);
        PCTrackFirebaseEvent("question_completed", jsonread::write(d));
    }
}

bool GameLayer::typeLetter(char letter) {
    // The cast to unsigned char is required: std::tolower has undefined behaviour for negative
    // values, which a plain char can hold.
    const std::string want(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
    for (auto& k : keys_) {
        if (k->getMovedAnswerKeyPosition() != -1 || k->getLetter() != want) continue;
        if (!keyTouchAllowed(k.get())) return false;
        // handleKeyPress gives no sign when all slots are full, so room is checked first;
        // otherwise this would return true for a letter that went nowhere.
        const bool roomLeft = std::any_of(slots_.begin(), slots_.end(), [](auto& s) { return !s->isOccupied(); });
        if (!roomLeft) return false;
        handleKeyPress(k.get());
        return true;
    }
    return false;
}

bool GameLayer::takeBackLastLetter() {
    // Entries can be out of date: a key may have no slot any more, or may have been exposed since
    // it was placed. Those are dropped until a letter the player can take back is at the end.
    while (!placedOrder_.empty()) {
        Key* k = placedOrder_.back();
        if (k->getMovedAnswerKeyPosition() == -1 || k->getExposed()) {
            placedOrder_.pop_back();
            continue;
        }
        // A refusal here leaves the key in the list, so the same letter can be taken back once it
        // has stopped moving or play resumes.
        if (k->getBusy() || !game_->getGamePlay() || !isVisible() || tutorialStep_ == 1) return false;
        if (tutorialStep_ == 0 && k->getLocalZOrder() <= 1003) return false;
        // The key has a slot, so this press takes the removing branch, which also erases it from
        // placedOrder_.
        handleKeyPress(k);
        return true;
    }
    return false;
}
