// LevelScene.cpp: building the rows, their entry animation, row taps and leaving.
#include "menus/LevelScene.h"
#include "menus/LobbyScene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/FirebaseManager.h"
#include "app/MpbGame.h"
#include "content/PuzzleHelper.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/ScenePreparer.h"
#include "menus/MenuArt.h"
#include "rewards/Achievements.h"
#if TAVORA_HAVE_PLAY
#include "play/GridScene.h"
#endif

namespace {
const eng::Color3B kBarColour{29, 54, 71};
constexpr const char* kLockedSound = "sounds/CrossWord_Popup_Close.mp3";

// Makes a 6 high bar of the given width. If the image is missing an empty sprite takes its place,
// so callers can use the result without a null check.
eng::Ptr<eng::Node> sideBar(float w) {
    eng::Ptr<eng::Node> b = eng::Scale9Sprite::create("side-bar.png");
    if (!b) b = eng::Sprite::create();
    b->setContentSize(eng::Size(w, 6));
    b->setColor(kBarColour);
    return b;
}
}  // namespace

eng::Ptr<eng::Scene> LevelScene::createScene(bool fromLobby) { return makeTaggedScene(create(fromLobby), kSceneTag); }

eng::Ptr<LevelScene> LevelScene::create(bool fromLobby) {
    eng::Ptr<LevelScene> l(new LevelScene());
    return l->init(fromLobby) ? l : nullptr;
}

// The order matters: the row states are read through puzzleHelper_, and the entry animation looks
// up the rows that createLevels has built.
bool LevelScene::init(bool fromLobby) {
    if (!initWithColor(eng::Color4B{14, 40, 59, 255})) return false;
    fromLobby_ = fromLobby;
    puzzleHelper_ = PuzzleHelper::getInstance();
    inputEnabled = true;
    auto close = menu_art::sprite("x-button-0.png");
    close->setName("x-button");
    close->setAnchorPoint(eng::Vec2(0, 0.5f));
    close->setPosition(eng::Vec2(5, visibleHeight - topBarHeight * coinBarCenterFactor));
    addChild(close, 1004);
    closeButton = close;
    createLevels();
    showLevelEntryAnim();
    return true;
}

// The current level counts from 0, so 10 means that all ten rows are done and no playable one is
// left.
bool LevelScene::complete() const { return puzzleHelper_->getLevel() == LevelRules::kLevels; }

// The state to draw, which differs from the stored one while an unlock animation is pending. Taps
// use the helper's own state instead, see selectedItemEvent.
int LevelScene::getLevelState(int index) const {
    return LevelRules::displayedState(index, puzzleHelper_->getLevel(), puzzleHelper_->getShowAnimUnlocked());
}

// Level i is list item i + 1 because the header is item 0. Returns null before the list exists,
// for a negative index and past the last item. Index 10 would reach the footer, so callers must
// stay within 0..9.
eng::Widget* LevelScene::getRow(int index) const {
    if (!list_ || index < 0 || index + 1 >= int(list_->getItems().size())) return nullptr;
    return list_->getItems()[index + 1].get();
}

// Fills the list in a fixed order: header, ten rows, footer. getRow and selectedItemEvent convert
// between level and item index by that order, so another item in front of the rows would shift
// both.
void LevelScene::createLevels() {
    rowWidth_ = visibleWidth;
    // The footer height also goes into scrollToRow, which uses it to find how far the list can
    // move.
    footer_ = game->isTallScreen ? 170 : 120;
    contentLength_ = footer_ + LevelRules::kRowHeight * LevelRules::kLevels;
    list_ = eng::ListView::create();
    list_->setName("level-list");
    list_->setDirection(eng::ScrollView::Direction::VERTICAL);
    list_->setBounceEnabled(true);
    list_->setScrollBarEnabled(false);
    list_->setContentSize(eng::Size(visibleWidth, visibleHeight - topBarHeight));
    list_->setPosition(eng::Vec2(0, 0));
    list_->addEventListener([this](eng::Ref* s, eng::ListView::EventType t) { selectedItemEvent(s, t); });
    addChild(list_, 1);

    auto header = eng::Widget::create();
    header->setName("header");
    header->setContentSize(eng::Size(rowWidth_, LevelRules::kHeaderHeight));
    std::string title = puzzleHelper_->getCategoryTitle(puzzleHelper_->getCategory());
    // The bytes are taken as unsigned char because toupper is undefined for negative values.
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return std::toupper(c); });
    if (auto t = menu_art::label(title, 44, eng::Color3B{82, 113, 134})) {
        t->setName("category-title");
        t->setPosition(eng::Vec2(rowWidth_ / 2, 17));
        header->addChild(t);
        // The bars fill the space beside the title. On a 640 wide row a 300 wide title starts at
        // 170, so len = 320 - 150 - 76 = 94 and the left bar runs from 36 to 130, 40 short of the
        // text. A very long title gives length 0 instead of a negative one.
        const float len = std::max(0.0f, t->getPositionX() - t->getContentSize().width / 2 - 76);
        auto l = sideBar(len);
        l->setTag(kTagBarLeft);
        l->setAnchorPoint(eng::Vec2(0, 0.5f));
        l->setPosition(eng::Vec2(36, 17));
        header->addChild(l);
        auto r = sideBar(len);
        r->setTag(kTagBarRight);
        r->setAnchorPoint(eng::Vec2(1, 0.5f));
        r->setPosition(eng::Vec2(rowWidth_ - 36, 17));
        header->addChild(r);
    }
    list_->pushBackCustomItem(header.get());
    for (int i = 0; i < LevelRules::kLevels; ++i) addRow(i);
    auto footer = eng::Widget::create();
    footer->setName("footer");
    footer->setContentSize(eng::Size(rowWidth_, footer_));
    list_->pushBackCustomItem(footer.get());
    // The items are laid out first so that the jump to the top works with their final sizes.
    list_->doLayout();
    list_->jumpToTop();
}

// Builds one row with its parts at rest; showLevelEntryAnim then hides them and brings them in.
// Must be called in index order, since a row's place in the list is what identifies its level.
void LevelScene::addRow(int i) {
    const float W = rowWidth_;
    const int state = getLevelState(i);
    // This follows the displayed state. With an unlock to level 3 pending it is row 2, the level
    // just finished, and the list scrolls there; in a complete category it stays -1.
    if (state == LevelRules::PLAYABLE) playableRow_ = i;
    auto row = eng::Widget::create();
    row->setName("level-" + std::to_string(i + 1));
    row->setContentSize(eng::Size(W, LevelRules::kRowHeight));

    // Indexed by LevelRules::State, so the order must stay done, playable, locked.
    static const char* kIcons[] = {"level-tick.png", "level-star.png", "level-lock.png"};
    auto icon = menu_art::sprite(kIcons[state]);
    icon->setTag(kTagState);
    icon->setPosition(eng::Vec2(W / 2, 118));
    row->addChild(icon, 2);

    auto plate = menu_art::sprite("level-box.png");
    plate->setTag(kTagPlate);
    plate->setPosition(eng::Vec2(W / 2, 18));
    row->addChild(plate, 1);
    char text[32];
    std::snprintf(text, sizeof text, "LEVEL %d", i + 1);
    if (auto t = menu_art::label(text, 22, eng::Color3B{14, 40, 59})) {
        t->setTag(kTagPlateText);
        t->setPosition(eng::Vec2(W / 2, 18));
        row->addChild(t, 3);
    }
    const float barLen = state == LevelRules::PLAYABLE ? 193 : 174;
    auto l = sideBar(barLen);
    l->setTag(kTagBarLeft);
    l->setAnchorPoint(eng::Vec2(0, 0.5f));
    l->setPosition(eng::Vec2(36, 118));
    row->addChild(l, 1);
    auto r = sideBar(barLen);
    r->setTag(kTagBarRight);
    r->setAnchorPoint(eng::Vec2(1, 0.5f));
    r->setPosition(eng::Vec2(W - 36, 118));
    row->addChild(r, 1);

    // A star's name joins side, level index and pair, for example left_star_94 for the fifth pair
    // of the last row. The entry and star animations find the stars by these names, so the format
    // must match theirs. Pairs step inwards by 36 from both edges: 36, 72, 108 on the left and W -
    // 36, W - 72, W - 108 on the right.
    for (int k = 0; k < LevelRules::starPairs(i); ++k) {
        char name[32];
        auto ls = menu_art::sprite("star-01.png");
        std::snprintf(name, sizeof name, "left_star_%d%d", i, k);
        ls->setName(name);
        ls->setAnchorPoint(eng::Vec2(0, 0.5f));
        ls->setPosition(eng::Vec2(36 + 36 * k, 145));
        row->addChild(ls, 1);
        auto rs = menu_art::sprite("star-01.png");
        std::snprintf(name, sizeof name, "right_star_%d%d", i, k);
        rs->setName(name);
        rs->setAnchorPoint(eng::Vec2(1, 0.5f));
        rs->setPosition(eng::Vec2(W - 36 * (k + 1), 145));
        row->addChild(rs, 1);
    }
    FirebaseManager* fm = FirebaseManager::getInstance();
    // A chest is drawn only while its reward is still open for this category. It stands on the
    // plate, 5 above the plate's top edge.
    if (fm->hasChestAt(i) && !fm->isChestRewarded(puzzleHelper_->getCategory(), i)) {
        auto chest = menu_art::sprite("chest.png");
        chest->setName("chest");
        chest->setAnchorPoint(eng::Vec2(0.5f, 0));
        chest->setScale(0.45f);
        chest->setPosition(eng::Vec2(W / 2, 18 + plate->getContentSize().height / 2 + 5));
        row->addChild(chest, 1001);
    }
    list_->pushBackCustomItem(row.get());
}

// The number ranges are the ones the animations play; a longer run there needs its new frames
// listed here too.
void LevelScene::listFramesAhead(std::vector<std::string>& names) const {
    eng::SpriteFrameCache::appendRun(names, "level-box-left-%02d.png", 1, 17);
    eng::SpriteFrameCache::appendRun(names, "level-box-right-%02d.png", 1, 17);
    eng::SpriteFrameCache::appendRun(names, "circle-glow-part-%d.png", 0, 6);
    eng::SpriteFrameCache::appendRun(names, "star-%02d.png", 2, 10);
}

// Puts every part of each row at its starting point and queues its way back to rest. It then picks
// the sound and schedules the scroll and the star animation, which start once the parts have
// mostly arrived.
void LevelScene::showLevelEntryAnim() {
    for (int i = 0; i < LevelRules::kLevels; ++i) {
        eng::Widget* row = getRow(i);
        if (!row) continue;
        // Each part is made visible again below where its own animation starts, so a new kind of
        // row child stays hidden unless it gets a step here. The chest is left out and stands
        // still.
        for (auto& c : row->getChildren())
            if (c->getName() != "chest") c->setVisible(false);
        // Rows alternate sides: the plate enters from 120 to the right on even rows and from 120
        // to the left on odd ones.
        const bool even = i % 2 == 0;
        const float K = even ? 1.0f : -1.0f;

        if (auto* plate = row->getChildByTag<eng::Sprite>(kTagPlate)) {
            plate->setSpriteFrame(std::string(even ? "level-box-right-00.png" : "level-box-left-00.png"));
            plate->setPositionX(plate->getPositionX() + 120 * K);
            plate->setVisible(true);
            const char* fmt = even ? "level-box-left-%02d.png" : "level-box-right-%02d.png";
            plate->runAction(eng::Sequence::create({eng::MoveBy::create(1.0f / 30, eng::Vec2(-120 * K, 0)),
                                                    menu_art::frames(fmt, 1, 17, 1.0f / 30)}));
        }
        if (auto* bar = row->getChildByTag(kTagBarLeft)) {
            // The bar starts just outside the left edge and the four moves add up to 240 + 20 - 80
            // + 30 = 210. Its inner end therefore rests at 210 for both lengths: a 174 bar covers
            // 36 to 210, the playable row's 193 bar 17 to 210.
            bar->setPositionX(-bar->getContentSize().width);
            bar->setVisible(true);
            bar->runAction(eng::Sequence::create({eng::MoveBy::create(0.1333f, eng::Vec2(240, 0)),
                                                  eng::MoveBy::create(1.0f / 30, eng::Vec2(20, 0)),
                                                  eng::MoveBy::create(0.2667f, eng::Vec2(-80, 0)),
                                                  eng::MoveBy::create(1.0f / 15, eng::Vec2(30, 0))}));
        }
        if (auto* bar = row->getChildByTag(kTagBarRight)) {
            // The mirror image for a 640 wide row: after moving back by 210 the inner end rests at
            // 430 for both lengths.
            bar->setPositionX(bar->getContentSize().width + 640);
            bar->setVisible(true);
            bar->runAction(eng::Sequence::create({eng::MoveBy::create(0.1333f, eng::Vec2(-240, 0)),
                                                  eng::MoveBy::create(1.0f / 30, eng::Vec2(-20, 0)),
                                                  eng::MoveBy::create(0.2667f, eng::Vec2(80, 0)),
                                                  eng::MoveBy::create(1.0f / 15, eng::Vec2(-30, 0))}));
        }
        if (auto* icon = row->getChildByTag(kTagState)) {
            icon->setVisible(true);
            // The icon waits 0.2 s, grows past its size to 1.25 and settles at 1.0 after about
            // 0.53 s.
            icon->setScale(0.44f);
            icon->setOpacity(130);
            icon->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f),
                                                   eng::Spawn::create({eng::ScaleTo::create(0.2667f, 1.25f), eng::FadeIn::create(0.2667f)}),
                                                   eng::ScaleTo::create(1.0f / 15, 1.0f)}));
        }
        for (int k = 0; k < LevelRules::starPairs(i); ++k)
            for (const char* side : {"left", "right"}) {
                char name[32];
                std::snprintf(name, sizeof name, "%s_star_%d%d", side, i, k);
                eng::Node* star = row->getChildByName(name);
                if (!star) continue;
                star->setVisible(true);
                star->setScale(0);
                star->setOpacity(0);
                // The random part lets the stars pop up one by one instead of all together. A star
                // needs 0.2 s after its wait, so the last is in place at about 0.73 s, well before
                // showStarAnim reads its position.
                const float wait = 0.4333f + 0.1f * float(eng::Random::real01());
                star->runAction(eng::Sequence::create({eng::DelayTime::create(wait),
                                                       eng::Spawn::create({eng::FadeIn::create(1.0f / 15), eng::ScaleTo::create(1.0f / 15, 1.0f)}),
                                                       eng::ScaleTo::create(1.0f / 15, 1.3f), eng::ScaleTo::create(1.0f / 30, 0.9f),
                                                       eng::ScaleTo::create(1.0f / 30, 1.0f)}));
            }
        if (auto* text = row->getChildByTag(kTagPlateText)) {
            text->setVisible(true);
            text->setOpacity(0);
            // The plate needs 1/30 s to slide in and 17/30 s for its frames, 0.6 s together, so
            // the text fades in on a finished plate.
            text->runAction(eng::Sequence::create({eng::DelayTime::create(even ? 0.6667f : 0.7667f), eng::FadeIn::create(1.0f / 3)}));
        }
    }
    // The unlock sprites are added after the loop, which would otherwise hide them. A complete
    // category has no next row to unlock and takes the plain entry.
    if (puzzleHelper_->getShowAnimUnlocked() && !complete()) {
        loadLevelUnlockedAnim();
        game->playSound("sounds/CrossWord_MenuTransition_Win.mp3");
    } else {
        game->playSound("sounds/CrossWord_MenuTransition_In.mp3");
    }
    scheduleOnce([this](float dt) { showStarAnim(dt); }, 1.1333f, "star anim");
    scheduleOnce([this](float dt) { scrollToCurrentLevel(dt); }, 0.7333f, "scroll to level");
}

// Reacts when the finger is lifted and only while input is enabled. Subtracting the header turns
// the item index into a level index, so the header gives -1 and the footer 10, and both are
// dropped.
void LevelScene::selectedItemEvent(eng::Ref*, eng::ListView::EventType type) {
    if (type != eng::ListView::EventType::ON_SELECTED_ITEM_END || !inputEnabled) return;
    const int index = int(list_->getCurSelectedIndex()) - 1;
    if (index < 0 || index >= LevelRules::kLevels) return;
    const std::string& cat = puzzleHelper_->getCategory();
    switch (LevelRules::tapAction(puzzleHelper_->getLevelSate(index))) {
        case LevelRules::TapAction::Play: {
            // The ad-unlocked level is stored before the board scene is created. With stored 3 and
            // current 4 it becomes 4; -1 leaves it unchanged.
            const int next = LevelRules::adUnlockedLevelBeforePlay(puzzleHelper_->canUnlockLevelWithAd(cat),
                                                                   puzzleHelper_->getUnlockedLevelByAd(cat), puzzleHelper_->getLevel());
            if (next != -1) puzzleHelper_->setUnlockedLevelByAd(cat, next);
            showGridScene();
            break;
        }
        case LevelRules::TapAction::Shake:
            game->playSound(kLockedSound);
            // showShakeAnim counts rows from 1, unlike the index here.
            showShakeAnim(index + 1);
            break;
        case LevelRules::TapAction::Nothing: break;
    }
}

void LevelScene::showGridScene() {
#if TAVORA_HAVE_PLAY
    // Blocks further row taps, so a second one cannot start another scene change while the board
    // is being prepared.
    inputEnabled = false;
    // The board is prepared over the next frames, while the level list still shows.
    eng::ScenePreparer::replaceScene(GridScene::createScene());
#endif
}

void LevelScene::onTouch(eng::Node* node) {
    if (node != closeButton.get()) return;
    game->playSound("sounds/Guess_ButtonClick.mp3");
    showLobbyWithXAnim();
}

void LevelScene::showLobbyWithXAnim() {
    inputEnabled = false;
    // Frames 2 to 8 at 1/30 s each take 7/30 s, which fits in the 8/30 s given to replaceScene
    // below.
    if (closeButton) closeButton->runAction(menu_art::frames("x-button-%d.png", 2, 8, 1.0f / 30, "x-button-0.png"));
    // The lobby is prepared while the button animates and shown when it is done.
    eng::ScenePreparer::replaceScene(LobbyScene::createScene(""), 8.0f / 30);
}

// Leaves without the button animation; the back button comes this way.
void LevelScene::showLobbyScene(float) { eng::ScenePreparer::replaceScene(LobbyScene::createScene("")); }

// What greets the player depends on the pending unlock flag. Without it only a waiting achievement
// is shown, so reopening a complete category brings no dialog. With it bonus coins come first, and
// if they are given the completion dialog is skipped for this entry.
void LevelScene::onEnter() {
    TvrLayer::onEnter();
    addTouch(closeButton.get());
    if (!puzzleHelper_->getShowAnimUnlocked()) {
        Achievements::getInstance()->showPendingUnlock();
        return;
    }
    if (FirebaseManager::getInstance()->giveBonusCoins(puzzleHelper_->getTotalQuestionComplete())) return;
    if (complete()) {
        // The dialog is created once and kept as a child, so entering again reuses it. Creation
        // can fail, hence the second check.
        if (!complete_) {
            complete_ = CategoryComplete::createDialog();
            if (complete_) addChild(complete_, 1006);
        }
        if (complete_) complete_->show(true);
    }
}

void LevelScene::onExit() {
    // Leaving before the animation has ended must still clear the flag, or the same unlock would
    // play again on the next visit.
    if (puzzleHelper_->getShowAnimUnlocked()) puzzleHelper_->setShowAnimUnlocked(false);
    game->setPrevScene(kSceneTag);
    TvrLayer::onExit();
}

void LevelScene::onBackButtonPressed() {
    // An open completion dialog takes the back button first; only the next press leaves for the
    // lobby.
    if (complete_ && complete_->isVisible()) {
        complete_->hide(CategoryComplete::EventType::CLOSE);
        return;
    }
    game->playSound("sounds/Guess_ButtonClick.mp3");
    showLobbyScene(0);
}
