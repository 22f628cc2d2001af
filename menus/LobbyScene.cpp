// LobbyScene.cpp: building the lobby, the tiles and their touches, the entry animation, the
// greeting on entry and the back key.
#include "menus/LobbyScene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "content/PuzzleHelper.h"
#include "content/RemoteCategoryHelper.h"
#include "daily/DailyQuizHelper.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Random.h"
#include "engine/render/ScenePreparer.h"
#include "menus/LevelScene.h"
#include "menus/MenuArt.h"
#include "menus/MenuCalls.h"
#include "platform/PlatformCalls.h"
#include "rewards/Achievements.h"
#include "rewards/RetentionHelper.h"
#include "sync/SyncHelper.h"
#if TAVORA_HAVE_PLAY
#include "play/GridScene.h"
#endif

namespace {
constexpr const char* kClick = "sounds/Guess_ButtonClick.mp3";
const eng::Color3B kGreen{126, 190, 34};
const eng::Color3B kSocialBlue{38, 90, 186};

std::string upper(std::string s) {
    // std::toupper is undefined for negative values, so each byte is made unsigned first.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}
}  // namespace

// The tag given here is the one onExit passes to setPrevScene.
eng::Ptr<eng::Scene> LobbyScene::createScene(const std::string& categoryId) {
    return makeTaggedScene(create(categoryId), kSceneTag);
}

eng::Ptr<LobbyScene> LobbyScene::create(const std::string& categoryId) {
    eng::Ptr<LobbyScene> l(new LobbyScene());
    return l->init(categoryId) ? l : nullptr;
}

// The lists are read before init runs, because loadCategories takes the lockable ids and the
// catalogue check from them.
LobbyScene::LobbyScene() {
    puzzleHelper_ = PuzzleHelper::getInstance();
    dailyQuizHelper_ = DailyQuizHelper::getInstance();
    remoteCategoryHelper_ = RemoteCategoryHelper::getInstance();
    categories_ = puzzleHelper_->getCategories();
    categoriesLocked_ = puzzleHelper_->getCategoriesLocked();
}

// Builds the whole lobby with input off; onEnter turns it on. loadCategories must come before the
// greeting, since the hints place themselves by the tiles.
bool LobbyScene::init(const std::string& categoryId) {
    if (!initWithColor(eng::Color4B{14, 40, 59, 255})) return false;
    inputEnabled = false;
    categoryId_ = categoryId;
    help_ = menu_art::sprite("help.png");
    help_->setName("help");
    help_->setAnchorPoint(eng::Vec2(0, 0.5f));
    help_->setPosition(eng::Vec2(10, visibleHeight - topBarHeight * coinBarCenterFactor));
    addChild(help_, 1004);
    loadCategories();
    // A first-run hint is part of the lobby's first picture: made with it, so a lobby prepared
    // ahead of its first frame is prepared with it.
    const LobbyRules::Greeting g = entryGreeting();
    if (g == LobbyRules::Greeting::HintCategory || g == LobbyRules::Greeting::HintUnlock) {
        showGreetingHint(g);
        // Set even when showGreetingHint found too few tiles and drew nothing, so the first
        // onEnter does not try again.
        hintBuilt_ = true;
    }
    return true;
}

// Gathers the live state for the plain rule of the same name. init and onEnter each ask anew, so
// the answer can differ between them, for instance once the unlock hint has cleared its flag. A
// category id counts as a deep link when it is not empty.
LobbyRules::Greeting LobbyScene::entryGreeting() const {
    return LobbyRules::entryGreeting(SyncHelper::getInstance()->isSyncOptionEnabled(), !categoryId_.empty(),
                                     game->canShowUpdateDialog(), game->isTutorialNeeded(TUTORIAL_TIME_FIRST),
                                     game->isTutorialNeeded(TUTORIAL_TIME_UNLOCK_CATEGORY));
}

void LobbyScene::showGreetingHint(LobbyRules::Greeting g) {
    // The hints point at tiles: without a catalogue (it failed to load, and said so) there
    // is nothing to point at, and a shade over an empty lobby would only swallow touches.
    if (g == LobbyRules::Greeting::HintCategory && tiles_.size() >= 4) showTutorialHowToPlayCategory();
    if (g == LobbyRules::Greeting::HintUnlock && tiles_.size() >= 6) showTutorialHowToUnlockCatgory();
}

// Orders the ids, drops those the catalogue lacks, sizes the grid and then fills it. The steps
// depend on each other: the layout gives the scroll view its size, and the panel and tiles are
// added to that scroll view.
void LobbyScene::loadCategories() {
    LobbyRules::OrderInput in;
    in.starting = MpbGame::getStartingCategories();
    in.lockable = categoriesLocked_;
    in.tutorial = puzzleHelper_->getCategoriesForTutorial();
    in.tutorialHintShown = puzzleHelper_->isTutorialHintShown();
    in.isTutorial = [this](const std::string& id) { return puzzleHelper_->isCategoryForTutorial(id); };
    in.isLocked = [this](const std::string& id) { return puzzleHelper_->isCategoryLocked(id); };
    in.level = [this](const std::string& id) { return puzzleHelper_->getLevel(id); };
    order_ = LobbyRules::tileOrder(in);
    // Every tile must be a catalogue category: an id the catalogue lacks (content that failed to
    // load) would make a tile without a title and push a real one out of the grid.
    std::vector<std::string> known;
    // The filter keeps the order of order_, as tile index, target tag and order_ index must stay
    // the same number.
    for (const std::string& id : order_)
        if (std::find(categories_.begin(), categories_.end(), id) != categories_.end()) known.push_back(id);
    // Fewer known than ordered ids means an id without a catalogue entry; a count unlike the
    // catalogue's points to a category left without a tile or listed twice. Either way the lobby
    // goes on with the known ones.
    if (known.size() != order_.size() || known.size() != categories_.size())
        std::fprintf(stderr, "lobby: %d ordered ids, %d in the catalogue of %d\n", int(order_.size()), int(known.size()),
                     int(categories_.size()));
    order_ = known;
    const int n = int(categories_.size());

    layout_ = LobbyRules::layout(visibleWidth, visibleHeight, topBarHeight, n, game->isTallScreen);
    const float view = visibleHeight - topBarHeight;
    scroll_ = eng::ScrollView::create();
    scroll_->setName("lobby-scroll");
    scroll_->setDirection(eng::ScrollView::Direction::VERTICAL);
    scroll_->setContentSize(eng::Size(visibleWidth, view));
    scroll_->setInnerContainerSize(eng::Size(visibleWidth, layout_.contentHeight));
    scroll_->setBounceEnabled(true);
    scroll_->setScrollBarEnabled(false);
    // When the content is shorter than the view, the shift lifts it to sit right under the top
    // bar: content of 822.6 in a view of 900 moves up 77.4.
    scroll_->setPosition(eng::Vec2(0, layout_.viewShift));
    addChild(scroll_, 1);
    scroll_->jumpToTop();

    showDailyQuizFrame(layout_.panelY);
    tiles_.clear();
    targets_.clear();
    // n counts the catalogue and sized the grid; order_ can be shorter after the filter, hence
    // both limits.
    for (int i = 0; i < n && i < int(order_.size()); ++i) addTile(i, order_[i]);
}

// Later code finds the parts by name and tag, so these are fixed links: the tile is named by the
// id, its icon and title by the id with the prefixes icon- and lbl-, and the touch target's tag is
// the index into order_. Icon and badge are the tile's children; title and target are its siblings
// in the scroll content.
void LobbyScene::addTile(int i, const std::string& id) {
    float x = 0, y = 0;
    LobbyRules::tileCentre(layout_, i, x, y);
    const bool social = id == "social";

    auto tile = menu_art::sprite("category-frame-0.png");
    tile->setName(id);
    // Lets the fade in showLevelEntryAnim carry over to the badge, which has no action of its own.
    tile->setCascadeOpacityEnabled(true);
    tile->setColor(social ? kSocialBlue : kGreen);
    tile->setPosition(eng::Vec2(x, y));
    scroll_->addChild(tile, 1);
    tiles_.push_back(tile);

    eng::Ptr<eng::ImageView> target = eng::ImageView::create("img-view.png", eng::TextureResType::PLIST);
    if (!target) target = eng::ImageView::create();
    target->setTag(i);
    target->setName("touch-" + id);
    target->setContentSize(eng::Size(LobbyRules::kTileSize, LobbyRules::kTileSize));
    target->setPosition(eng::Vec2(x, y));
    target->setTouchEnabled(true);
    // Left unswallowed so that a drag starting on a tile can scroll the lobby.
    target->setSwallowTouches(false);
    target->addTouchEventListener([this](eng::Ref* s, eng::Widget::TouchEventType t) { addTouchEventsToCategory(s, t); });
    scroll_->addChild(target, 2);
    targets_.push_back(target);

    float f = 1;
    auto icon = menu_art::categoryIcon(id, f);
    icon->setName("icon-" + id);
    icon->setScale(f);
    icon->setPosition(eng::Vec2(tile->getContentSize().width / 2, tile->getContentSize().height / 2));
    tile->addChild(icon);

    // The social tile's badge follows the login state; the others follow the helper's lock state.
    const bool locked = social ? !game->isFBLogined() : puzzleHelper_->isCategoryLocked(id);
    eng::Ptr<eng::Sprite> badge;
    if (locked) {
        badge = menu_art::sprite(social ? "category-lock-social.png" : "category-lock-iap.png");
        badge->setName("lock");
    } else {
        badge = menu_art::sprite("category-progress.png");
        badge->setName("progress");
        char pct[16];
        std::snprintf(pct, sizeof pct, "%d%%", puzzleHelper_->getCategoryProgressPercentage(id));
        if (auto l = menu_art::label(pct, 15, eng::Color3B{29, 29, 29})) {
            l->setPosition(eng::Vec2(badge->getContentSize().width / 2, badge->getContentSize().height / 2));
            badge->addChild(l);
        }
    }
    badge->setPosition(eng::Vec2(123, 123));
    tile->addChild(badge, 1);

    if (auto title = menu_art::label(upper(puzzleHelper_->getCategoryTitle(id)), 16, eng::Color3B::white())) {
        title->setName("lbl-" + id);
        // 67 + 20 puts the title 87 below the tile's centre. It is not the tile's child, so the
        // press and the entry animation have to move it separately.
        title->setPosition(eng::Vec2(x, y - LobbyRules::kTileSize / 2 - 20));
        scroll_->addChild(title, 1);
    }
}

// Searches the children of scroll_ by name. The prefixes on targets and titles keep them from
// being taken for the tile.
eng::Sprite* LobbyScene::tileFor(const std::string& id) const {
    return scroll_ ? scroll_->getChildByName<eng::Sprite>(id) : nullptr;
}

// Events come from the touch target, and its tag leads through order_ to the tile that is redrawn.
// A tag out of range or a missing tile ends the call quietly.
void LobbyScene::addTouchEventsToCategory(eng::Ref* sender, eng::Widget::TouchEventType type) {
    auto* target = dynamic_cast<eng::Node*>(sender);
    if (!target) return;
    const int index = target->getTag();
    if (index < 0 || index >= int(order_.size())) return;
    eng::Sprite* tile = tileFor(order_[index]);
    if (!tile) return;
    switch (type) {
        case eng::Widget::TouchEventType::BEGAN: {
            // A press ignored here can still end in ENDED, so onTouchCategory tests inputEnabled
            // again.
            if (!tile->isVisible() || !inputEnabled) return;
            tile->setSpriteFrame(std::string("category-frame-1.png"));
            if (auto* icon = tile->getChildByName("icon-" + tile->getName())) icon->setOpacity(223);
            // Nudges the title 5 units towards the middle of a 640-wide screen: 397.4 becomes
            // 392.4, 242.6 becomes 247.6.
            if (auto* title = scroll_->getChildByName("lbl-" + tile->getName()))
                title->setPositionX(title->getPositionX() + (title->getPositionX() > 320 ? -5 : 5));
            break;
        }
        case eng::Widget::TouchEventType::ENDED: onTouchCategory(tile); break;
        case eng::Widget::TouchEventType::CANCELED: revertTouchChanges(tile); break;
        case eng::Widget::TouchEventType::MOVED: break;
    }
}

// Sets fixed values instead of undoing steps: the title goes back to the tile's own x. So it may
// run twice, or for a tile that was not pressed.
void LobbyScene::revertTouchChanges(eng::Sprite* tile) {
    if (!tile) return;
    tile->setSpriteFrame(std::string("category-frame-0.png"));
    if (auto* icon = tile->getChildByName("icon-" + tile->getName())) icon->setOpacity(255);
    if (auto* title = scroll_->getChildByName("lbl-" + tile->getName())) title->setPositionX(tile->getPositionX());
}

// Runs on release and picks the action by LobbyRules::tileAction. The branches that stay in the
// lobby put the unpressed look back; the two that leave hand the tile to showLevelEntryAnim.
void LobbyScene::onTouchCategory(eng::Sprite* tile) {
    if (!inputEnabled || !tile) return;
    const std::string id = tile->getName();
    const bool remote = puzzleHelper_->isCategoryRemote(id);
    switch (LobbyRules::tileAction(puzzleHelper_->isCategoryLocked(id), puzzleHelper_->getLevel(id), remote,
                                   remoteCategoryHelper_->isCategoryDownloaded(id))) {
        case LobbyRules::TileAction::ShowUnlock:
            revertTouchChanges(tile);
            showUnlockDialog(id);
            break;
        // A level file that does not load has told the player so: the tile comes back up and
        // the lobby takes touches again.
        case LobbyRules::TileAction::OpenCompleted:
            // The level must load before the animation starts, because the animation turns input
            // off and leads to another scene.
            if (puzzleHelper_->init(id, false))
                showLevelEntryAnim(tile);
            else
                revertTouchChanges(tile);
            break;
        case LobbyRules::TileAction::Download:
            revertTouchChanges(tile);
            showDownloadCategoryDialog(id);
            break;
        case LobbyRules::TileAction::Open:
            if (puzzleHelper_->init(id, true))
                showLevelEntryAnim(tile);
            else
                revertTouchChanges(tile);
            break;
    }
}

void LobbyScene::showLevelEntryAnim(eng::Sprite* tapped) {
    // Off from here on, so that a second tap during the animation is ignored; the next onEnter
    // turns it on again.
    inputEnabled = false;
    game->playSound("sounds/CrossWord_MenuTransition_Out.mp3");
    std::vector<eng::Sprite*> order;
    // The tapped tile must be first: entryDelays gives index 0 no delay and staggers the rest,
    // which are shuffled.
    if (tapped) order.push_back(tapped);
    std::vector<eng::Sprite*> rest;
    for (auto& t : tiles_)
        if (t.get() != tapped) rest.push_back(t.get());
    std::shuffle(rest.begin(), rest.end(), eng::Random::mt());
    order.insert(order.end(), rest.begin(), rest.end());

    float d = 0;
    const std::vector<float> delays = LobbyRules::entryDelays(int(order.size()), &d);
    for (size_t k = 0; k < order.size(); ++k) {
        eng::Sprite* tile = order[k];
        const float dk = delays[k];
        tile->runAction(eng::Sequence::create({eng::DelayTime::create(dk),
                                               menu_art::frames("category-frame-%d.png", 2, 4, 1.0f / 30),
                                               eng::ScaleTo::create(0.2667f, 0.3f),
                                               eng::Spawn::create({eng::ScaleTo::create(0.2667f, 1.0f),
                                                                   eng::FadeOut::create(0.2667f)})}));
        if (auto* icon = tile->getChildByName("icon-" + tile->getName()))
            icon->runAction(eng::Sequence::create({eng::DelayTime::create(dk), eng::FadeOut::create(0.2333f)}));
        if (auto* title = scroll_->getChildByName("lbl-" + tile->getName())) {
            // s points inwards: right for a title in the left half, left for one in the right
            // half. The title swings 50 inwards, back 5, then off its own side of a 640-wide
            // screen: 80 wide, it ends at -40 or 680, just out of sight.
            const float s = title->getPositionX() > 320 ? -1.0f : 1.0f;
            const float w = title->getContentSize().width;
            const float endX = s < 0 ? 640 + w / 2 : -w / 2;
            title->runAction(eng::Sequence::create({eng::DelayTime::create(dk),
                                                    eng::MoveBy::create(1.0f / 3, eng::Vec2(50 * s, 0)),
                                                    eng::DelayTime::create(1.0f / 30),
                                                    eng::MoveBy::create(1.0f / 30, eng::Vec2(-5 * s, 0)),
                                                    eng::MoveTo::create(1.0f / 15, eng::Vec2(endX, title->getPositionY()))}));
        }
    }
    lastEntryDelay_ = d;
    // Read before the first-session block below, which clears this same flag.
    const bool toGrid = game->isTutorialNeeded(TUTORIAL_TIME_FIRST);
    if (toGrid) {
        // With nine tiles d is 0.1 + 4 / 30 = 0.233, so the next scene comes about 1.07 s after
        // the animation starts.
        scheduleOnce([this](float dt) { showGridScene(dt); }, d + LobbyRules::kEntrySceneDelay, "lobby-leave");
    } else if (eng::Ptr<eng::Scene> levels = LevelScene::createScene(true)) {
        // Prepared under the tiles' animation, shown when it ends.
        eng::ScenePreparer::replaceScene(levels.get(), d + LobbyRules::kEntrySceneDelay);
    }
    if (game->getUserSession() == 1) {
        PCTrackFirebaseEvent("tutorial_begin", "");
        game->setTutorialNeeded(TUTORIAL_TIME_FIRST, false);
    }
}

void LobbyScene::showLevelScene(float) { eng::Director::getInstance()->replaceScene(LevelScene::createScene(true)); }

void LobbyScene::showGridScene(float) {
#if TAVORA_HAVE_PLAY
    eng::ScenePreparer::replaceScene(GridScene::createScene());
#else
    // Without the grid in this build the category opens in level selection.
    showLevelScene(0);
#endif
}

// Runs on each entry, including a return to the same lobby, so listeners, input and greeting are
// set up here and not in init.
void LobbyScene::onEnter() {
    TvrLayer::onEnter();
    // An unlock animation still owed (the level was left through another screen) is never
    // played by a later visit: the moment has passed.
    PuzzleHelper::getInstance()->setShowAnimUnlocked(false);
    addTouch(help_);
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    // These listeners are bound to no node, so onExit has to remove them. fbListener_ stands for
    // the pair: both are added and cleared together.
    if (!fbListener_) {
        auto fb = eng::EventListenerCustom::create(FB_CONNECT_NOTIFICATION, [this](eng::EventCustom* e) { socialUnlockedCallback(e); });
        d->addEventListenerWithFixedPriority(fb, 1);
        fbListener_ = fb.get();
        auto reload = eng::EventListenerCustom::create(LOBBY_RELOAD_NOTIFICATION, [this](eng::EventCustom* e) { lobbyReloadCallback(e); });
        d->addEventListenerWithFixedPriority(reload, 1);
        reloadListener_ = reload.get();
    }
    inputEnabled = true;
    using LobbyRules::Greeting;
    // The hint made with the lobby shows on its first entry; a later entry makes it again.
    const bool hintBuilt = hintBuilt_;
    hintBuilt_ = false;
    switch (entryGreeting()) {
        case Greeting::SyncOption:
            // The hook is looked up when the second has passed, and nothing shows if none is set.
            scheduleOnce([this](float) {
                if (MenuHooks::get().showSyncOption) MenuHooks::get().showSyncOption(this, 1006);
            }, 1.0f, "show sync option dialog");
            break;
        case Greeting::DeepLink: openDeepLinkedCategory(); break;
        case Greeting::UpdateDialog:
            showUpdateDialog(true);
            game->setLastDayShownUpdateDialog(RetentionHelper::getInstance()->getDay());
            break;
        case Greeting::HintCategory:
        case Greeting::HintUnlock:
            if (!hintBuilt) showGreetingHint(entryGreeting());
            break;
        case Greeting::PendingAchievement: Achievements::getInstance()->showPendingUnlock(); break;
    }
}

void LobbyScene::onExit() {
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    // Going through the members' addresses lets the loop null them too, which is what makes the
    // next onEnter register again.
    for (eng::EventListenerCustom** l : {&fbListener_, &reloadListener_}) {
        if (*l) d->removeEventListener(*l);
        *l = nullptr;
    }
    game->setPrevScene(kSceneTag);
    TvrLayer::onExit();
}

void LobbyScene::onTouch(eng::Node* node) {
    if (node != help_.get()) return;
    game->playSound(kClick);
    showTutorialScene();
}

void LobbyScene::showTutorialScene() {
    if (MenuHooks::get().showTutorialScene) MenuHooks::get().showTutorialScene();
}

// Cases that return keep the player in the lobby; only Exit goes on to the code below the switch.
// The dialog pointers are tested before their visibility because a dialog may not have been made
// yet.
void LobbyScene::onBackButtonPressed() {
    const bool downloading = download_ && download_->isVisible();
    switch (LobbyRules::backAction(unlock_ && unlock_->isVisible(), social_ && social_->isVisible(), downloading,
                                   SyncHelper::getInstance()->getSyncActionProcessing())) {
        case LobbyRules::BackAction::CloseUnlock: unlock_->hide(CategoryUnlock::EventType::CLOSE); return;
        case LobbyRules::BackAction::CloseSocial: social_->hide(SocialUnlock::EventType::CLOSE); return;
        case LobbyRules::BackAction::CloseDownload: download_->hide(DownloadCategory::CLOSED); return;
        case LobbyRules::BackAction::Nothing: return;
        case LobbyRules::BackAction::Exit: break;
    }
    PCTrackFirebaseEvent("game_ended", "");
    game->playSound(kClick);
    // The game ends half a second after the key press, which leaves the click sound time to be
    // heard.
    scheduleOnce([](float) { eng::Director::getInstance()->end(); }, 0.5f, "delay for exit");
}
