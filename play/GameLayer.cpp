// GameLayer.cpp: the question screen's life: construction, show and hide, listeners.
#include "play/GameLayer.h"

#include <algorithm>

#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "platform/PlatformBridge.h"

// Builds the question screen and carries it from one question to the next. Construction fixes the
// layout, and init then creates the background, clue, description, keys and hint buttons; create
// returns null if init fails. After that, show clears the previous question, fills in the selected
// word from the puzzle helper and starts the entry, while hide saves the keys and releases the
// clue's textures. The word, its known positions, the slots and the tutorial step are shared
// members that populateQuestion renews before the keys and slots are laid out. Listeners and art
// reading start when the layer enters the scene.
eng::Ptr<GameLayer> GameLayer::create() {
    eng::Ptr<GameLayer> g(new GameLayer());
    return g->init() ? g : nullptr;
}

GameLayer::GameLayer() {
    game_ = MpbGame::getInstance();
    helper_ = PuzzleHelper::getInstance();
    screenType_ = game_->getScreenType();
    visible_ = eng::Director::getInstance()->getVisibleSize();
    // Comes last because it needs the screen type and the visible size set above; init then reads
    // the scales from layout_.
    layout_ = questionLayoutFor(screenType_, game_->isTallScreen, visible_.height);
}

GameLayer::~GameLayer() = default;

bool GameLayer::init() {
    if (!Layer::init()) return false;
    setScale(layout_.layerScale);
    background_ = eng::LayerColor::create(eng::Color4B{14, 40, 59, 255});
    background_->setOpacity(0);
    // Undoes the layer's own scale for this child: at a layer scale of 0.8 the background gets
    // 1.25, and the product is 1.
    background_->setScale(1.0f / layout_.layerScale);
    addChild(background_.get(), -1);
    clue_.build(this, layout_, visible_);
    description_.build(this, &clue_, visible_, layout_.elementScale);
    addKeys();
    populateHints();
    return true;
}

void GameLayer::onEnter() {
    Layer::onEnter();
    schedule([this](float dt) { prefetchArt(dt); }, "prefetch-art");
    // Relies on init having filled keys_ before the layer enters a scene.
    for (auto& k : keys_) addKeyListener(k.get());
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    freeHintListener_ = eng::EventListenerCustom::create("FREE_HINT_BY_AD_NOTIFICATION",
                                                         [this](eng::EventCustom*) { useHintbyAdsCallback(); });
    d->addEventListenerWithFixedPriority(freeHintListener_.get(), 1);
    keyboardListener_ = eng::EventListenerKeyboard::create();
    keyboardListener_->onKeyPressed = [this](eng::EventKeyboard::KeyCode code, eng::Event*) {
        // The listener stays registered while the layer is hidden, so this test keeps typing from
        // reaching a question that is not on screen.
        if (!isVisible()) return;
        // The description gets the key first, and one it handles goes no further, so it neither
        // types a letter nor takes one back.
        if (description_.handleKey(code)) return;
        if (code == eng::EventKeyboard::KeyCode::KEY_BACKSPACE) {
            takeBackLastLetter();
            return;
        }
        if (char c = eng::EventKeyboard::letterOf(code)) typeLetter(c);
    };
    d->addEventListenerWithSceneGraphPriority(keyboardListener_.get(), this);
}

void GameLayer::onExit() {
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    // The callback captures this layer, so the listener must not outlive its stay in the scene.
    // onEnter makes a new one each time.
    if (freeHintListener_) d->removeEventListener(freeHintListener_.get());
    freeHintListener_ = nullptr;
    Layer::onExit();
}

// Starts with the frames of the nodes under this layer, then adds the animation frames by name,
// skipping those already in the list so that none of these is added twice.
std::vector<const eng::SpriteFrame*> GameLayer::artFrames() const {
    std::vector<const eng::SpriteFrame*> out;
    eng::SpriteFrame::collectUnder(*this, out);
    // The frame runs of the entry, of typing and of the hints.
    std::vector<std::string> names;
    using Cache = eng::SpriteFrameCache;
    Cache::appendRun(names, "white-key-%02d.png", 1, 16);
    Cache::appendRun(names, "green-key-%02d.png", 0, 16);
    Cache::appendRun(names, "hint-button-%02d.png", 0, 11);
    Cache::appendRun(names, "white-key-change-%02d.png", 0, 17);
    Cache::appendRun(names, "green-key-disapear-%02d.png", 0, 16);
    Cache::appendRun(names, "white-to-green-key-%02d.png", 0, 14);
    Cache::appendRun(names, "btnShineEffect_0%d.png", 0, 8);
    for (const eng::SpriteFrame* f : Cache::getInstance()->framesNamed(names))
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

void GameLayer::prefetchArt(float) {
    eng::Renderer* r = eng::Director::getInstance()->getRenderer();
    // Both timers call this method. While some art is not ready, "prefetch-art" keeps running and
    // asks again. Once it has been replaced by "keep-art", prepareFrames is still called to renew
    // the request, but the isScheduled test returns before a second timer could be set up.
    if (!r || !r->prepareFrames(artFrames()) || !isScheduled("prefetch-art")) return;
    // All there: asked again now and then, so tiles a long look at the board would let go
    // (unused for some seconds) stay.
    unschedule("prefetch-art");
    schedule([this](float dt) { prefetchArt(dt); }, kArtKeepSeconds, "keep-art");
}

void GameLayer::registerCallback(WordCorrectCallback wordCorrect, HintUsedCallback hintUsed) {
    wordCorrect_ = std::move(wordCorrect);
    hintUsed_ = std::move(hintUsed);
}

void GameLayer::show(float delay) {
    setVisible(true);
    // The reset has to come before populateQuestion, because it hides every clue box and would
    // otherwise hide the new clue too. The entry animation follows once the question's nodes
    // exist.
    resetConfig();
    populateQuestion();
    runEntryAnimation(delay);
    if (screenType_ == 0 || screenType_ == 1) PCShowBanner();
    if (helper_->isTutorialHintShown()) {
        shineCount_[0] = shineCount_[1] = shineCount_[2] = 0;
        // Checks once right away, as the timer below repeats the check at 5 second intervals. hide
        // stops it.
        checkVideoAdAvailability(1);
        schedule([this](float dt) { checkVideoAdAvailability(dt); }, 5.0f, "checkVideoAdAvailability");
    }
}

void GameLayer::hide() {
    setVisible(false);
    showing_ = false;
    game_->setGamePlay(false);
    removeTutorialData();
    saveKeysState();
    clue_.releaseTextures();
    if (screenType_ == 0 || screenType_ == 1) PCHideBanner();
    if (helper_->isTutorialHintShown()) unschedule("checkVideoAdAvailability");
}

void GameLayer::resetConfig() {
    clue_.reset();
    description_.hide();
    resetHintButtons();
}

void GameLayer::populateQuestion() {
    // Assumes a restorable question; the tutorial branch below turns this off. Both restorable_
    // and tutorialStep_ are therefore settled before reloadKeys and populateAnswerCanvas run.
    restorable_ = true;
    answered_ = false;
    wordNum_ = helper_->getSelectedWordNum();
    word_ = helper_->getWord(wordNum_);
    // The cast to unsigned char matters because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (char& c : word_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    known_ = helper_->getKnownCharacters();
    // Type 3 and any value not listed share the animation loader; only type 3 runs without the
    // cross-fade.
    switch (helper_->getWordHintType(wordNum_)) {
        case 0: loadTextHint(wordNum_); break;
        case 1: loadImageHint(wordNum_); break;
        case 2: loadEmojisHint(wordNum_); break;
        case 3: loadGifHint(wordNum_, false); break;
        default: loadGifHint(wordNum_, true); break;
    }
    description_.setDescription(helper_->getHintDescription(wordNum_));
    // Each slot is detached before the list is cleared, since dropping the pointers alone would
    // leave the old nodes on the layer. The number labels are treated the same way.
    for (auto& s : slots_) s->removeFromParent();
    slots_.clear();
    freeKeys_.clear();
    for (auto& l : numberLabels_) l->removeFromParent();
    numberLabels_.clear();
    removeUsed_ = false;
    // Emptied so that Backspace cannot take back a letter placed in the previous question.
    placedOrder_.clear();
    if (!helper_->isTutorialHintShown()) {
        tutorialStep_ = helper_->getCurrTutorialHint();
        restorable_ = false;
    } else {
        tutorialStep_ = 2;
    }
    tutorialKeys_.clear();
    reloadKeys();
    populateAnswerCanvas(word_);
}

void GameLayer::playSound(const std::string& path) {
    sounds_.push_back(path);
    game_->playSound(path, 1.0f, false);
}

// known_ holds letter positions within the word, not characters. With an empty list every position
// counts as unknown.
bool GameLayer::isKnown(int index) const {
    for (int k : known_)
        if (k == index) return true;
    return false;
}

// Sets the two flags that hide clears; show does not set them in its own body.
void GameLayer::setLive() {
    game_->setGamePlay(true);
    showing_ = true;
}
