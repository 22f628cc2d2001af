// GameLayer.h: the question screen: the clue, the answer slots, the sixteen letter keys.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/MpbLabel.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/Layer.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "play/AnswerKey.h"
#include "play/ClueDescription.h"
#include "play/ClueView.h"
#include "play/Key.h"
#include "play/QuestionRules.h"

class MpbGame;
class PuzzleHelper;
namespace eng {
class Touch;
class Event;
}  // namespace eng

class GameLayer : public eng::Layer {
public:
    enum HintType { EXPOSE_LETTER = 0, REMOVE_LETTERS = 1, SOLVE_IT = 2 };
    using WordCorrectCallback = std::function<void(int word, const std::string& usedHints)>;
    using HintUsedCallback = std::function<void(HintType type, int word, int slot)>;

    // How often art read ahead is asked for again (well within the renderer's idle release).
    static constexpr float kArtKeepSeconds = 2.0f;

    static eng::Ptr<GameLayer> create();
    const char* getClassName() const override { return "GameLayer"; }

    bool init() override;
    void onEnter() override;
    void onExit() override;
    virtual bool getShowing() const { return showing_; }

    void registerCallback(WordCorrectCallback wordCorrect, HintUsedCallback hintUsed);
    // What the screen may show: its nodes' frames (hidden ones too) and its animations'.
    std::vector<const eng::SpriteFrame*> artFrames() const;
    void show(float delay);
    void hide();

    // Building, restoring and saving the question (GameLayerKeyboard.cpp).
    void addKeys();
    void populateQuestion();
    void reloadKeys();
    void populateAnswerCanvas(const std::string& word);
    bool restoreKeysState();
    void saveKeysState();
    void resetConfig();

    // Clue loaders (ClueView does the work).
    void loadTextHint(int word) { clue_.loadTextHint(word); }
    void loadImageHint(int word) { clue_.loadImageHint(word); }
    void loadEmojisHint(int word) { clue_.loadEmojisHint(word); }
    void loadGifHint(int word, bool crossFade) { clue_.loadGifHint(word, crossFade); }
    void startGifAnim(float) { clue_.startGifAnim(); }

    // Playing and checking (GameLayerPlay.cpp).
    void handleKeyPress(Key* key);
    void onKeyMoveAnim(Key* key, AnswerKey* slot, float delay);
    void onKeyUnMoveAnim(Key* key, AnswerKey* slot);
    void onKeyMoved();
    void onKeyUnMoved() {}
    void handleCorrect();
    void resetColorCallback(float);
    void trackQuestionComplete(int word, const std::string& usedHints, bool);
    // Desktop typing: a letter taps the first keyboard key carrying it; Backspace takes back
    // the letter the player placed last. False when nothing happened.
    bool typeLetter(char letter);
    bool takeBackLastLetter();

    // The in-question tutorial's first step and the entry animation (GameLayerEntry.cpp).
    void showTutorialHInt(float);
    void removeTutorialData();
    void updateKeyHighlightFrames(float);
    void createKeyHighlightFrame(int first, int last);
    void runEntryAnimation(float delay);

    // Hints: the three buttons, applying and animating a hint, the video shine and the hint
    // tutorial (GameLayerHints.cpp). The screen calls the first five in its own order.
    virtual void populateHints();
    virtual void resetHintButtons();
    virtual void showHintButtons(float t0);
    virtual void checkVideoAdAvailability(float when);
    virtual void useHintbyAdsCallback();
    void handleTouch(eng::Touch* touch, eng::Event* event);
    bool onTouchHintWithAnim(eng::Sprite* button, bool byCoins);
    void useHintByCoinsCallback(int hintType);
    bool exposeALetter(bool byCoins);
    bool removeLetters(bool byCoins);
    bool solveIt(bool byCoins);
    void exposeLetterWithAnim(Key* key, AnswerKey* slot);
    void removeLetterWithAnim(Key* key);
    void hintUsed(int recordValue);
    void showHintTutorial(float);
    void removeHintTutorialData();
    // The button of a hint kind (0 expose, 1 remove, 2 solve), null before populateHints.
    eng::Sprite* getHintButton(int type) const { return type >= 0 && type < 3 ? hintButtons_[type].get() : nullptr; }
    eng::Node* getHintTutorialOk() const { return hintTutorialOk_.get(); }
    // Top edge of the hint buttons (the first tutorial step darkens the screen up to it).
    virtual float hintButtonsTop() const { return (layout_.slotRowY + layout_.keyRow1Y) / 2 + 39; }

    // Read access for the scene, the hints code and tests.
    const QuestionLayout& getLayout() const { return layout_; }
    const std::vector<eng::Ptr<Key>>& getKeys() const { return keys_; }
    const std::vector<eng::Ptr<AnswerKey>>& getAnswerKeys() const { return slots_; }
    const std::vector<eng::Ptr<MpbLabel>>& getNumberLabels() const { return numberLabels_; }
    const std::string& getCurrentWord() const { return word_; }
    int getSelectedWordNum() const { return wordNum_; }
    bool isAnswered() const { return answered_; }
    bool isSmallSlots() const { return small_; }
    bool isRemoveUsed() const { return removeUsed_; }
    void setRemoveUsed(bool b) { removeUsed_ = b; }
    int getTutorialStep() const { return tutorialStep_; }
    ClueView& getClue() { return clue_; }
    ClueDescription& getClueDescription() { return description_; }
    eng::LayerColor* getBackground() const { return background_.get(); }
    const HintUsedCallback& getHintUsedCallback() const { return hintUsed_; }
    // Sounds the screen asked for, oldest first (tests read it; sound off still records).
    const std::vector<std::string>& getSoundLog() const { return sounds_; }
    void playSound(const std::string& path);

protected:
    GameLayer();
    // Built ahead of use, the screen has its art read while the board is idle, and kept read.
    void prefetchArt(float);
    ~GameLayer() override;

    void addKeyListener(Key* key);
    bool keyTouchAllowed(Key* key) const;
    MpbLabel* numberLabelAt(int slot) const;
    bool isKnown(int index) const;
    void setLive();

    MpbGame* game_ = nullptr;
    PuzzleHelper* helper_ = nullptr;
    int screenType_ = 0;
    QuestionLayout layout_;
    eng::Size visible_;

    eng::Ptr<eng::LayerColor> background_;
    ClueView clue_;
    ClueDescription description_;
    std::vector<eng::Ptr<Key>> keys_;
    std::vector<eng::Ptr<AnswerKey>> slots_;
    std::vector<eng::Ptr<MpbLabel>> numberLabels_;
    std::vector<Key*> freeKeys_;
    std::vector<Key*> tutorialKeys_;
    std::vector<eng::Ptr<eng::Scale9Sprite>> highlightFrames_;
    // Keys in the order the player placed them (for Backspace).
    std::vector<Key*> placedOrder_;

    std::string word_;
    int wordNum_ = 0;
    std::vector<int> known_;
    bool answered_ = false;
    bool restorable_ = true;
    bool restored_ = false;
    bool removeUsed_ = false;
    bool small_ = false;
    bool showing_ = false;
    int tutorialStep_ = 2;
    int shineCount_[3] = {0, 0, 0};

    // Hints.
    bool hintTouchBegan(eng::Sprite* button, eng::Touch* touch);
    int hintTypeOf(eng::Sprite* button) const;
    eng::Ptr<eng::Sprite> hintButtons_[3];
    eng::Ptr<eng::Sprite> hintShines_[3];
    std::vector<eng::Ptr<eng::Node>> hintTutorialNodes_;
    eng::Ptr<eng::Node> hintTutorialOk_;

    WordCorrectCallback wordCorrect_;
    HintUsedCallback hintUsed_;
    eng::Ptr<eng::EventListenerCustom> freeHintListener_;
    eng::Ptr<eng::EventListenerKeyboard> keyboardListener_;
    std::vector<std::string> sounds_;
};
