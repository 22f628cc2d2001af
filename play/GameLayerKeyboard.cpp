// GameLayerKeyboard.cpp: the keyboard and the slots: building, restoring and saving a question.
#include <algorithm>

#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Random.h"
#include "engine/core/Touch.h"
#include "play/GameLayer.h"

namespace {

// Builds the letter keys and answer slots of a question, and writes their layout out again so the
// question can be resumed. addKeys creates the keys, reloadKeys resets them and then either
// restores a saved record or deals fresh letters, and populateAnswerCanvas makes one slot per
// letter of the word. That order matters, because populateAnswerCanvas reads restored_ and
// freeKeys_, which reloadKeys sets. saveKeysState writes the same per-key layout that
// restoreKeysState reads back.
bool touchInside(eng::Node* n, eng::Touch* t) {
    const eng::Vec2 p = n->convertToNodeSpace(t->getLocation());
    const eng::Size& s = n->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

}  // namespace

void GameLayer::addKeys() {
    for (int i = 0; i < 16; ++i) {
        eng::Ptr<Key> k = Key::createKey();
        if (!k) continue;
        // The home point is stored as well as applied, because onKeyUnMoveAnim later sends a key
        // back to getInitialPoint().
        const eng::Vec2 home(keyHomeX(i), keyHomeY(i, layout_));
        k->setInitialPoint(home);
        k->setPosition(home);
        k->setName("key-" + std::to_string(i));
        // Depth 1003 is also a marker: keyTouchAllowed and takeBackLastLetter treat a key at or
        // below it as not raised for the tutorial.
        addChild(k.get(), 1003);
        keys_.push_back(k);
    }
}

// Shared by taps and typed letters, so both obey the same rules. Tutorial step 1 blocks every key;
// step 0 lets through only keys lifted above depth 1003, so the player can press just the ones
// being pointed out.
bool GameLayer::keyTouchAllowed(Key* key) const {
    if (!key->isVisible() || key->getBusy() || !game_->getGamePlay() || !isVisible()) return false;
    if (tutorialStep_ == 1) return false;
    if (tutorialStep_ == 0 && key->getLocalZOrder() <= 1003) return false;
    return true;
}

void GameLayer::addKeyListener(Key* key) {
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    // Earlier listeners go first, so calling this again for the same key does not make one tap
    // count twice.
    d->removeEventListenersForTarget(key, false);
    eng::Ptr<eng::EventListenerTouchOneByOne> l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this, key](eng::Touch* t, eng::Event*) { return touchInside(key, t) && keyTouchAllowed(key); };
    // A press counts only if the finger is also lifted inside the key; sliding off before release
    // cancels it.
    l->onTouchEnded = [this, key](eng::Touch* t, eng::Event*) {
        if (touchInside(key, t)) handleKeyPress(key);
    };
    d->addEventListenerWithSceneGraphPriority(l.get(), key);
    // A key that sits exposed in a slot keeps its listener paused across scene changes.
    if (key->getExposed()) key->pauseTouches();
}

void GameLayer::reloadKeys() {
    for (auto& k : keys_) {
        k->reset();
        freeKeys_.push_back(k.get());
    }
    restored_ = false;
    // A record is used only when the question is restorable. On success the function returns
    // before any random letters are dealt, since those would overwrite the restored ones.
    if (helper_->iskeysStateSaved(wordNum_) && restorable_) {
        if (restoreKeysState()) {
            restored_ = true;
            return;
        }
        // A record that failed its checks is dropped, so it is not tried again on the next visit.
        helper_->discardKeysState(wordNum_);
    }
    // These letters are only the background. For a fresh question populateAnswerCanvas overwrites
    // one free key per letter of the word, so a 5-letter word on 16 keys leaves 11 of the dealt
    // letters showing.
    std::vector<char> letters = drawKeyLetters(decoyAlphabet(word_, known_), eng::Random::mt(), 16);
    for (size_t i = 0; i < keys_.size() && i < letters.size(); ++i) keys_[i]->changeLetter(std::string(1, letters[i]));
}

// Both checks run before any key is changed, so a false return leaves the keys as reset() left
// them and reloadKeys can deal a fresh set.
bool GameLayer::restoreKeysState() {
    const std::string letters = helper_->getSavedKeyString(wordNum_);
    const std::vector<int> saved = helper_->getSavedKeysState(wordNum_);
    // A short record cannot say where every key was: build a fresh keyboard instead.
    if (!savedLayoutWellFormed(letters, saved)) return false;
    if (!savedLayoutCoversWord(letters, word_)) return false;
    for (size_t j = 0; j < keys_.size() && j < 16; ++j) {
        Key* k = keys_[j].get();
        // The record is one flat list: 16 states followed by 16 slot positions. Key 3, for
        // example, has its state in saved[3] and its position in saved[19].
        const int state = saved[j];
        const int pos = saved[16 + j];
        if (state == KEY_STATE_EXPOSED) {
            // An exposed key whose slot is now among the known letters gets no position here.
            // populateAnswerCanvas fills known slots itself, by looking for an unplaced key with
            // the right letter.
            if (!isKnown(pos)) {
                k->setExposed(true);
                k->pauseTouches();
                k->setMovedAnswerKeyPosition(pos);
            }
        } else if (state == KEY_STATE_REMOVED) {
            k->setRemoved(true);
            k->setVisible(false);
            // One removed key is enough to show that the removal was already used on this
            // question.
            removeUsed_ = true;
        }
        // Free keys keep their position too, so letters the player had placed but not finished
        // return to their slots.
        if (state == KEY_STATE_FREE || state == KEY_STATE_REMOVED) k->setMovedAnswerKeyPosition(pos);
        k->changeLetter(std::string(1, letters[j]));
    }
    return true;
}

void GameLayer::populateAnswerCanvas(const std::string& word) {
    const int n = static_cast<int>(word.size());
    const std::vector<int> spaces = helper_->getSpaceLocations(wordNum_);
    small_ = useSmallSlots(n, screenType_, int(spaces.size()), visible_.width, layout_.layerScale);
    const SlotMetrics m = slotMetrics(small_);
    const std::vector<float> xs = slotCentres(n, spaces, small_, visible_.width);
    const std::vector<int> tags = helper_->getWordTagsInWord();
    // Looks only at the front of known_, so it finds slot 0 only when that is the first entry.
    const bool firstKnown = !known_.empty() && known_[0] == 0;
    for (int j = 0; j < n; ++j) {
        eng::Ptr<AnswerKey> slot = AnswerKey::createAnswerKey(std::string(1, word[j]), m.size);
        if (!slot) continue;
        slot->setNumber(j);
        slot->setPosition(xs[j], layout_.slotRowY);
        slot->setVisible(false);
        slot->setName("slot-" + std::to_string(j));
        addChild(slot.get(), 1002);
        slots_.push_back(slot);

        if (restored_) {
            for (auto& kp : keys_) {
                Key* k = kp.get();
                // A key that remembers this slot claims it. If the slot refuses the letter, the
                // key is made an ordinary unplaced one again, with its touches resumed, rather
                // than being left pointing at a slot it does not fill.
                if (k->getMovedAnswerKeyPosition() == j) {
                    if (!slot->occupy(k->getLetter())) {
                        k->setExposed(false);
                        k->setMovedAnswerKeyPosition(-1);
                        k->resumeTouches();
                    }
                    break;
                }
                // Known slots take the first unplaced key showing the slot's letter. That key is
                // then exposed and paused, so the player cannot take the given letter back.
                if (k->getLetter() == slot->getValue() && k->getMovedAnswerKeyPosition() == -1 && isKnown(j)) {
                    if (slot->occupy(k->getLetter())) {
                        k->setMovedAnswerKeyPosition(slot->getNumber());
                        k->setExposed(true);
                        k->pauseTouches();
                        break;
                    }
                }
            }
        } else if (!freeKeys_.empty()) {
            size_t at;
            // The tutorial needs its letters in predictable places, so the key comes from
            // tutorialKeyIndex, or the first free key if that one is taken. tutorialKeys_ thereby
            // lists the keys in the order the word is spelled. Otherwise the key is picked at
            // random.
            if (tutorialStep_ == 0) {
                Key* want = keys_[std::clamp(tutorialKeyIndex(n, j), 0, 15)].get();
                auto it = std::find(freeKeys_.begin(), freeKeys_.end(), want);
                at = it == freeKeys_.end() ? 0 : static_cast<size_t>(it - freeKeys_.begin());
                tutorialKeys_.push_back(freeKeys_[at]);
            } else {
                at = static_cast<size_t>(eng::Random::lrand48() % static_cast<long>(freeKeys_.size()));
            }
            Key* k = freeKeys_[at];
            k->changeLetter(std::string(1, word[j]));
            // The used key leaves the free list, so the next letter of the word is not written
            // over this one.
            freeKeys_.erase(freeKeys_.begin() + static_cast<long>(at));
            if (isKnown(j) && slot->occupy(k->getLetter())) {
                k->setMovedAnswerKeyPosition(slot->getNumber());
                k->setExposed(true);
            }
        }

        // tags holds pairs of slot index and number. With {0, 7, 3, 12}, slot 0 is labelled 7 and
        // slot 3 is labelled 12; a lone value at the end is ignored.
        for (size_t t = 0; t + 1 < tags.size(); t += 2) {
            if (tags[t] != j) continue;
            eng::Ptr<MpbLabel> label = MpbLabel::create(std::to_string(tags[t + 1]), numberLabelSize(small_), MpbLabel::BMF);
            // The TTF label is a fallback for when the BMF one cannot be created.
            if (!label) label = MpbLabel::create(std::to_string(tags[t + 1]), numberLabelSize(small_), MpbLabel::TTF);
            if (!label) continue;
            // The tag is the slot index, which is how numberLabelAt finds the label again.
            label->setTag(j);
            label->setName("number-" + std::to_string(j));
            const float off = numberLabelOffset(small_);
            label->setPosition(xs[j] - off, layout_.slotRowY + off);
            label->setVisible(false);
            // Only the first slot's number starts black, and only when its letter is not given.
            // The move animations switch that one label between black and white.
            const bool black = j == 0 && !firstKnown;
            label->setColor(black ? eng::Color3B(0, 0, 0) : eng::Color3B(255, 255, 255));
            addChild(label.get(), 1004);
            numberLabels_.push_back(label);
        }
    }
    const int chest = helper_->getChestLetterPos();
    // A slot already filled by a restored or known letter gets no chest. The picture is a child of
    // the slot, so half of m.size centres it.
    if (chest >= 0 && chest < static_cast<int>(slots_.size()) && !slots_[chest]->isOccupied()) {
        if (eng::Ptr<eng::Sprite> c = eng::Sprite::createWithSpriteFrameName("chest_with_outline.png")) {
            c->setName("chest");
            c->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            c->setPosition(m.size / 2, m.size / 2);
            c->setScale(0.9f);
            slots_[chest]->addChild(c.get());
        }
    }
    scheduleOnce([this](float dt) { showTutorialHInt(dt); }, 1.0f, "showTutorialHInt");
}

void GameLayer::saveKeysState() {
    // Answered questions are not saved, so a finished layout is never written as one to resume.
    if (!restorable_ || answered_ || keys_.empty()) return;
    std::string letters;
    std::vector<int> states, positions;
    for (auto& k : keys_) {
        // The three lists run in key order, one letter, state and position per key. Restoring
        // matches them by index alone, so they must stay the same length and in the same order.
        const KeySave s = keySaveFor(k->getExposed(), k->getRemoved(), k->getMovedAnswerKeyPosition());
        states.push_back(s.state);
        positions.push_back(s.position);
        letters += k->getLetter();
    }
    helper_->saveKeysState(wordNum_, letters, states, positions);
}

// Returns null for a slot that has no number, which is common in the middle of a word; the
// animations check for that.
MpbLabel* GameLayer::numberLabelAt(int slot) const {
    for (auto& l : numberLabels_)
        if (l->getTag() == slot) return l.get();
    return nullptr;
}
