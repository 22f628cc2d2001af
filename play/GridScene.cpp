// GridScene.cpp: building the board, restoring progress, the chest letter, the chest meter,
// tile fly-in and fly-out, the close button, the back key, entering and leaving.
#include "play/GridScene.h"

#include <algorithm>
#include <cstdio>

#include "app/FirebaseManager.h"
#include "app/GameEvents.h"
#include "app/MpbGame.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Random.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformBridge.h"
#include "rewards/Achievements.h"

namespace {

// fmt must take the category as a string first and the level as an int second. With
// "chest_pos_%s_%d", category "animals" and level 12 give "chest_pos_animals_12". The buffer cuts
// a longer key at 255 characters, so two very long categories could end up sharing one key.
std::string keyFor(const char* fmt, const std::string& category, int level) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, category.c_str(), level);
    return buf;
}

}  // namespace

// Null when the layer's init fails, so callers check the result before handing it to the director.
eng::Ptr<eng::Scene> GridScene::createScene() {
    eng::Ptr<GridScene> layer = GridScene::create();
    if (!layer) return nullptr;
    return makeTaggedScene(layer.get(), kSceneTag);
}

// The constructor is protected, so this is the way in from outside. When init fails, the
// half-built scene is let go with s and the caller gets null.
eng::Ptr<GridScene> GridScene::create() {
    eng::Ptr<GridScene> s(new GridScene());
    return s->init() ? s : nullptr;
}

// Defaulted here and not in the header, because the header only forward-declares
// eng::ProgressTimer, while this file has the full type that the owning pointers may need.
GridScene::~GridScene() = default;

// Order matters: the base goes first, then the helpers and level are read, because both the chest
// meter and createGrid depend on them. The board is built here but stays invisible until onEnter
// flies it in.
bool GridScene::init() {
    if (!TvrLayer::initWithColor(eng::Color4B{229, 244, 255, 255})) return false;
    puzzleHelper = PuzzleHelper::getInstance();
    mpbGame = MpbGame::getInstance();
    achievementsBook = Achievements::getInstance();
    level = puzzleHelper->getLevel();
    levelFinished = false;

    const float W = visibleWidth, H = visibleHeight, T = topBarHeight, c = coinBarCenterFactor;
    xButton_ = eng::Sprite::createWithSpriteFrameName("x-button-0.png");
    if (xButton_) {
        // Anchored at the middle of its left edge, so x = 5 is the gap to the screen's edge
        // whatever the width of the art.
        xButton_->setAnchorPoint(eng::Vec2(0, 0.5f));
        xButton_->setPosition(5, H - T * c);
        xButton_->setName("close");
        addChild(xButton_.get(), 1004);
        setCloseButton(xButton_.get());
    }

    // The meter is two copies of one picture in the same place: a faint one (opacity 66 of 255) as
    // the empty shape, and a progress timer above it that uncovers the solid one. Position and
    // rotation of the two must stay equal or they drift apart.
    if (puzzleHelper->isCategoryDailyQuiz()) {
        chestBack_ = eng::Sprite::createWithSpriteFrameName("daily_chest.png");
        eng::Ptr<eng::Sprite> front = eng::Sprite::createWithSpriteFrameName("daily_chest.png");
        if (chestBack_ && front) {
            chestBack_->setPosition(0.75f * W, H - T * c);
            chestBack_->setRotation(45);
            chestBack_->setOpacity(66);
            chestBack_->setName("chest-meter-back");
            addChild(chestBack_.get(), 1004);
            chestMeter_ = eng::ProgressTimer::create(front.get());
            chestMeter_->setType(eng::ProgressTimer::Type::BAR);
            // With the midpoint at x = 0 and the change rate along x only, the bar grows from the
            // picture's left edge at full height. The 45 degree rotation turns that direction
            // along with the picture.
            chestMeter_->setMidpoint(eng::Vec2(0, 0.5f));
            chestMeter_->setBarChangeRate(eng::Vec2(1, 0));
            chestMeter_->setPosition(0.75f * W, H - T * c);
            chestMeter_->setRotation(45);
            chestMeter_->setName("chest-meter");
            addChild(chestMeter_.get(), 1004);
            updateDailyQuizChestProgress();
        }
    }

    createGrid();
    return true;
}

// The layer gets its size and position before any cell is made, since getGridCellPosOutView reads
// both. loadGrid comes last because it writes badges and letters into finished cells.
void GridScene::createGrid() {
    cellWidth = cellHeight = GridRules::kCellSize;
    columns = GridRules::kColumns;
    rows = GridRules::kRows;
    geometry_ = GridRules::boardGeometry(visibleWidth, visibleHeight, topBarHeight, int(mpbGame->getScreenType()));
    gap = geometry_.gap;

    gridLayer_ = eng::Layer::create();
    gridLayer_->setContentSize(eng::Size(geometry_.width, geometry_.boardHeight));
    gridLayer_->setScale(geometry_.scale);
    gridLayer_->setPosition(geometry_.position);
    gridLayer_->setName("grid");
    addChild(gridLayer_.get(), 1000);

    cells.clear();
    // Filled row by row so that a cell's place in the vector equals getVectorPos: with 8 columns,
    // row 2 and column 3 is index 19. cellAt, getGridPos and boardState rely on this order.
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k) {
            eng::Ptr<GridCell> cell =
                GridCell::create(GridRules::cellOriginalPosition(r, k, gap, geometry_.boardHeight));
            cell->setName("cell-" + std::to_string(r) + "-" + std::to_string(k));
            // Cells wait outside their resting place, fully transparent, until showGridEntryAnim
            // moves them in.
            cell->setPosition(getGridCellPosOutView(cell.get()));
            cell->setOpacity(0);
            gridLayer_->addChild(cell.get());
            cells.push_back(cell);
        }

    eng::Ptr<eng::EventListenerTouchOneByOne> l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onGridTouchBegan(t, e); };
    l->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onGridTouchMoved(t, e); };
    l->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onGridTouchEnded(t, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l.get(),
                                                                                            gridLayer_.get());

    loadSlideIndicator();
    loadGrid();
}

// Turns the level's words into badges and active cells, then puts saved progress on top. The three
// steps at the end are ordered: restoreExposedLetters fills only cells that solved words left
// empty, and loadChest needs the badges and active flags already set.
void GridScene::loadGrid() {
    solvedWords.clear();
    hintUsedWords.clear();
    const int total = puzzleHelper->getTotalWords();
    for (int i = 0; i < total; ++i) {
        const int orientation = puzzleHelper->getOrientation(i);
        const auto [row, column] = puzzleHelper->getStartingPos(i);
        const int tag = puzzleHelper->getWordTag(i);
        const int size = puzzleHelper->getWordSize(i);
        // A word starting off the board gets no badge, yet the loop below still activates those of
        // its cells that do lie on it.
        if (row >= 0 && row < rows && column >= 0 && column < columns) {
            GridCell* start = cellAt(getVectorPos(row, column));
            if (orientation == WORD_ORIENTATION_ACROSS)
                start->setAcrossBadge(i, tag);
            else
                start->setDownBadge(i, tag);
        }
        for (int n = 0; n < size; ++n) {
            // An across word steps through columns, a down word through rows: a down word of size
            // 3 from (2, 5) covers (2, 5), (3, 5) and (4, 5).
            const int r = row + (orientation == WORD_ORIENTATION_ACROSS ? 0 : n);
            const int k = column + (orientation == WORD_ORIENTATION_ACROSS ? n : 0);
            if (r < 0 || r >= rows || k < 0 || k >= columns) continue;
            GridCell* cell = cellAt(getVectorPos(r, k));
            // Where two words cross, the first has already activated the cell and the second
            // leaves it alone.
            if (cell->isInactive()) cell->setInactive(false);
        }
        // One entry per word, on the board or not, so these vectors share their index with the
        // helper's words and restoreGrid can size saved records by them.
        solvedWords.push_back(false);
        hintUsedWords.push_back(false);
    }
    if (puzzleHelper->isProgressSaved(level)) restoreGrid();
    restoreExposedLetters();
    loadChest();
}

// The inverse of getVectorPos: index 19 gives (2, 3) with 8 columns. An unknown cell gives column
// −1, which callers can test for.
std::pair<int, int> GridScene::getGridPos(GridCell* cell) const {
    const int i = indexOf(cell);
    if (i < 0) return {0, -1};
    return {i / columns, i % columns};
}

void GridScene::restoreGrid() {
    const std::string& category = puzzleHelper->getCategory();
    std::vector<bool> solved = puzzleHelper->getWordSolveStatus(category, level);
    std::vector<bool> hints = puzzleHelper->getHintUsedWordsStatus(level);
    // A record of another length (a changed level) is padded or cut to the level's words.
    solved.resize(solvedWords.size(), false);
    hints.resize(hintUsedWords.size(), false);
    solvedWords = solved;
    hintUsedWords = hints;
    for (size_t i = 0; i < solvedWords.size(); ++i) {
        if (!solvedWords[i]) continue;
        const std::string word = puzzleHelper->getWord(int(i));
        const WordOrientation o = WordOrientation(puzzleHelper->getOrientation(int(i)));
        std::vector<GridCell*> wc = getCellsInWord(int(i), o);
        // Stops at the shorter of cells and letters, so neither is read past its end.
        for (size_t n = 0; n < wc.size() && n < word.size(); ++n) wc[n]->setAlphabet(word[n], true);
    }
    checkPuzzleCompleted(0);
}

// A saved record holds 32 numbers per word: entries 0 to 15 are key states, and entries 16 to 31
// are the letter position belonging to each key. If saved[3] is 1 and saved[19] is 2, the word's
// third letter is put back on the board.
void GridScene::restoreExposedLetters() {
    for (int i = 0; i < int(solvedWords.size()); ++i) {
        if (!puzzleHelper->iskeysStateSaved(i)) continue;
        std::vector<int> saved = puzzleHelper->getSavedKeysState(i);
        // The loop reads up to index 31, so a shorter record is passed over whole.
        if (saved.size() < 32) continue;
        const std::string word = puzzleHelper->getWord(i);
        std::vector<GridCell*> wc = getCellsInWord(i, WordOrientation(puzzleHelper->getOrientation(i)));
        for (int k = 0; k < 16; ++k) {
            const int p = saved[16 + k];
            if (saved[k] != 1 || p == -1) continue;
            if (p < 0 || p >= int(wc.size()) || p >= int(word.size())) continue;
            // A letter already there, from a solved crossing word for example, stays as it is and
            // does not gain the hint mark.
            if (wc[p]->isEmpty()) {
                wc[p]->setAlphabet(word[p], true);
                wc[p]->setHintUsed(true);
            }
        }
    }
}

// The chest cell is drawn once per category and level and then stored, so coming back to the level
// shows it in the same place. Nothing is drawn for a level without a chest or with one already
// rewarded.
void GridScene::loadChest() {
    FirebaseManager* fm = FirebaseManager::getInstance();
    const std::string& category = puzzleHelper->getCategory();
    if (!fm->hasChestAt(level) || fm->isChestRewarded(category, level)) return;
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    const std::string posKey = keyFor("chest_pos_%s_%d", category, level);
    const std::string letterKey = keyFor("chest_letter_pos_%s_%d", category, level);
    // Word −1 as the default means that no draw has been stored yet. The letter is only meaningful
    // together with a word of 0 or more.
    GridRules::ChestChoice choice{store->getIntegerForKey(posKey, -1), store->getIntegerForKey(letterKey, 0)};
    const std::vector<GridRules::WordPlacement> words = wordPlacements();
    const GridRules::Board board = boardState();
    if (choice.word == -1) {
        choice = GridRules::chooseChest(board, words, [](int lo, int hi) { return eng::Random::intRange(lo, hi); });
        // No cell without a number: this level has no chest.
        if (choice.word == -1) return;
        // Word and letter belong together and are written as a pair. Storing just one would point
        // at a different cell on the next visit.
        store->setIntegerForKey(posKey, choice.word);
        store->setIntegerForKey(letterKey, choice.letter);
        store->flush();
    }
    // A stored choice that is off the level gives −1, for which cellAt returns null, and then no
    // chest is added.
    const int idx = GridRules::chestCell(board, words, choice);
    if (GridCell* cell = cellAt(idx)) cell->addChest();
}

// Counts from the helper's record and not from solvedWords, which is still empty when init makes
// the first call. 3 solved words of 8 give 37.5 percent; a level without words gives 0 and avoids
// the division.
void GridScene::updateDailyQuizChestProgress() {
    if (!chestMeter_) return;
    std::vector<bool> solved = puzzleHelper->getWordSolveStatus(puzzleHelper->getCategory(), level);
    const int total = puzzleHelper->getTotalWords();
    const int count = int(std::count(solved.begin(), solved.end(), true));
    const float percent = total > 0 ? float(count) * 100.0f / float(total) : 0.0f;
    chestMeter_->runAction(eng::ProgressTo::create(0.1f, percent));
}

// Draws new random numbers on each call, so a tile's way out generally differs from its way in.
eng::Vec2 GridScene::getGridCellPosOutView(GridCell* cell) {
    const double u = eng::Random::real01();
    const double v = eng::Random::real01();
    const float centreX = gridLayer_->getPositionX() + gridLayer_->getContentSize().width / 2;
    return GridRules::outOfViewPosition(cell->getOriginalPosition(), centreX, geometry_.boardHeight / 2, u, v,
                                        cellWidth, cellHeight);
}

// Each tile waits e and then moves for t + e, so it lands at t + 2e. With t = 0.5 and e = 0.1 it
// sets off at 0.1 s, is fully opaque at 0.64 s and lands at 0.7 s. The result is the landing time
// of the last tile.
float GridScene::showGridEntryAnim() {
    mpbGame->playSound("sounds/CrossWord_TileTransition_In.mp3");
    const eng::Vec2 P(320, geometry_.boardHeight / 2);
    float longest = 0;
    for (auto& cell : cells) {
        const GridRules::FlyIn f = GridRules::flyInTiming(cell->getPosition().distance(P), cellWidth);
        const float e = f.extraDelay, t = f.travel;
        cell->runAction(eng::Sequence::create(
            {eng::DelayTime::create(e), eng::Spawn::create({eng::MoveTo::create(t + e, cell->getOriginalPosition()),
                                                            eng::FadeIn::create((t + e) * 0.9f)})}));
        longest = std::max(longest, e + t + e);
    }
    // Grid play is switched on only after the last tile has landed, since the back key and others
    // ask for this flag.
    scheduleOnce([this](float) { mpbGame->setGridPlay(true); }, longest, "grid-play-on");
    scheduleOnce([this](float dt) { showTutorialHintAnim(dt); }, longest, "tutorial-hint");
    return longest;
}

// Returns when the last tile is gone, which need not be one of the last ring: a tile from an
// earlier ring may have further to travel.
float GridScene::showGridExitAnim() {
    mpbGame->playSound("sounds/CrossWord_TileTransition_Out.mp3");
    float longest = 0;
    const auto rings = GridRules::exitRings(rows, columns);
    for (size_t j = 0; j < rings.size(); ++j)
        for (const auto& [r, k] : rings[j])
            longest = std::max(longest, animateGridCellOnExit(r, k, GridRules::exitRingDelay(int(j))));
    return longest;
}

// Returns delay plus travel, or 0 without a cell, which leaves the caller's maximum unchanged. The
// tile stays opaque for the first tenth of its travel and then fades over the rest, so fade and
// move end together.
float GridScene::animateGridCellOnExit(int row, int column, float delay) {
    GridCell* cell = cellAt(getVectorPos(row, column));
    if (!cell) return 0;
    const eng::Vec2 target = getGridCellPosOutView(cell);
    const float t = GridRules::exitTravelTime(cell->getPosition().distance(target), cellWidth);
    cell->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay),
         eng::Spawn::create({eng::MoveTo::create(t, target),
                             eng::Sequence::create({eng::DelayTime::create(t * 0.1f), eng::FadeOut::create(t * 0.9f)})})}));
    return delay + t;
}

// Also works before the question screen exists: then only the board flies in. Returns the length
// of that entry.
float GridScene::hideGameLayer() {
    if (gameLayer_) gameLayer_->hide();
    return flyInBoard();
}

void GridScene::listFramesAhead(std::vector<std::string>& names) const {
    for (const char* n : {"block-white-ns.png", "tool-tip.png", "double-arrow.png", "tactile.png"}) names.emplace_back(n);
}

// Shared by entering the scene and by coming back from a question. Both follow-up steps are timed
// from the length of this entry, so they start after the last tile has landed.
float GridScene::flyInBoard() {
    lastEntryDuration = showGridEntryAnim();
    // The question screen is built once the board has flown in, so its first show costs no
    // construction.
    scheduleOnce([this](float) { buildGameLayer(); }, lastEntryDuration + 0.1f, "build-game-layer");
    // The question fades in over the still board: the renderer keeps the board in a layer.
    scheduleOnce([](float) {
        if (eng::Renderer* r = eng::Director::getInstance()->getRenderer()) r->reserveLayer();
    }, lastEntryDuration + 0.3f, "reserve-layer");
    return lastEntryDuration;
}

// While the tutorial hint is at 1 the close button does nothing but return to its resting frame,
// so the player stays on the board.
void GridScene::onTouch(eng::Node* node) {
    if (!xButton_ || node != xButton_.get()) return;
    if (puzzleHelper->getCurrTutorialHint() == 1) {
        xButton_->setSpriteFrame(std::string("x-button-0.png"));
        return;
    }
    mpbGame->playSound("sounds/Guess_ButtonClick.mp3");
    showLevelsWithXAnim(gameLayer_ && gameLayer_->getShowing());
}

// The close button has two meanings: from a question it goes back to the board, from the board it
// goes to the levels. Frames 2 to 8 and then 0 make 8 frames at 1/30 s, which is why both
// follow-ups wait 8/30 s. Change the frame count and the delay together.
void GridScene::showLevelsWithXAnim(bool questionShowing) {
    if (xButton_) {
        eng::Ptr<eng::Animation> anim = eng::Animation::create();
        eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
        for (int i = 2; i <= 8; ++i)
            if (eng::SpriteFrame* f = cache->getSpriteFrameByName("x-button-" + std::to_string(i) + ".png"))
                anim->addFrame(f);
        if (eng::SpriteFrame* f = cache->getSpriteFrameByName("x-button-0.png")) anim->addFrame(f);
        anim->setDelayPerUnit(1.0f / 30.0f);
        xButton_->runAction(eng::Animate::create(anim.get()));
    }
    if (questionShowing) {
        // Both play flags go off for the wait, so the back key cannot start a second move.
        // showGridEntryAnim turns grid play on again once the tiles have landed.
        mpbGame->setGamePlay(false);
        mpbGame->setGridPlay(false);
        scheduleOnce([this](float) { hideGameLayer(); }, 8.0f / 30.0f, "x-anim-done");
    } else {
        scheduleOnce([this](float dt) { showLevelScene(dt); }, 8.0f / 30.0f, "x-anim-done");
    }
}

// Undoes one layer per press, topmost first: the hint dialog, then the question, then the board
// itself.
void GridScene::onBackButtonPressed() {
    if (hintDialog_ && hintDialog_->isVisible()) {
        hintDialog_->hide();
        return;
    }
    if (gameLayer_ && gameLayer_->getShowing() && mpbGame->getGamePlay()) {
        lastEntryDuration = hideGameLayer();
        return;
    }
    // Grid play is off while the tiles fly in, so a press during that time is ignored.
    if (mpbGame->getGridPlay() && puzzleHelper->getCurrTutorialHint() != 1) showLevelScene(0);
}

void GridScene::onEnter() {
    TvrLayer::onEnter();
    addTouch(xButton_.get());
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    eng::Ptr<eng::EventListenerCustom> bg =
        eng::EventListenerCustom::create(APP_RESUMED_NOTIFICATION, [this](eng::EventCustom* e) { appEnterBgCallback(e); });
    // A fixed-priority listener is not tied to a node and outlives the scene unless removed. The
    // pointer kept here is non-owning and exists so that onExit can do that.
    d->addEventListenerWithFixedPriority(bg.get(), 1);
    backgroundListener_ = bg.get();
    eng::Ptr<eng::EventListenerCustom> reward = eng::EventListenerCustom::create(
        WATCH_VIDEO_REWARD_NOTIFICATION, [this](eng::EventCustom* e) { showDoubleRewardCoinAnim(e); });
    // This one is bound to the layer, so no pointer is kept for it.
    d->addEventListenerWithSceneGraphPriority(reward.get(), this);

    flyInBoard();
    if (puzzleHelper->isTutorialHintShown()) achievementsBook->showPendingUnlock();
    const int type = int(mpbGame->getScreenType());
    if (type == 0 || type == 1) PCHideBanner();
    // The start time is set only while the level has no saved progress, so resuming a level does
    // not restart its clock.
    if (!puzzleHelper->isProgressSaved(level)) {
        achievementsBook->setLevelstartTime(puzzleHelper->getCategory(), level);
        puzzleHelper->enableHintUsedTracking(level);
    }
    // The flag is cleared first. If the new scene cannot be made, this one simply stays.
    if (recreateOnEnter) {
        recreateOnEnter = false;
        if (eng::Ptr<eng::Scene> s = createScene()) eng::Director::getInstance()->replaceScene(s.get());
    }
}

// Progress is saved while the board's state is still whole, and the base class exits last.
void GridScene::onExit() {
    prefetchClues(-1);
    saveUnsavedProgress();
    mpbGame->setGridPlay(false);
    if (backgroundListener_) {
        // The callback holds this scene's address, so it must not stay registered after the scene
        // has gone.
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(backgroundListener_);
        backgroundListener_ = nullptr;
    }
    mpbGame->setPrevScene(kSceneTag);
    const int type = int(mpbGame->getScreenType());
    // The counterpart of the hiding in onEnter, for the same two screen types; the banner stays
    // hidden when the scene is left from an open question.
    if ((type == 0 || type == 1) && !(gameLayer_ && gameLayer_->getShowing())) PCShowBanner();
    TvrLayer::onExit();
}

// ---- plain views of the board for the rules ----

GridCell* GridScene::cellAt(int index) const {
    // Takes any index, including the −1 that the rules use for no cell, and answers null outside
    // the board.
    return index >= 0 && index < int(cells.size()) ? cells[size_t(index)].get() : nullptr;
}

int GridScene::indexOf(GridCell* cell) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].get() == cell) return int(i);
    return -1;
}

// A snapshot: later changes to the cells do not reach it. badgeTag keeps its default of −1, so
// rules given this board must go by the two badge flags and not by the printed number.
GridRules::Board GridScene::boardState() const {
    GridRules::Board b;
    b.columns = columns;
    b.rows = rows;
    b.cells.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const GridCell* c = cells[i].get();
        GridRules::BoardCell& s = b.cells[i];
        s.active = !c->isInactive();
        s.acrossWord = c->getAcrossWordNum();
        s.downWord = c->getDownWordNum();
        s.acrossBadge = c->getAcrossBadge();
        s.downBadge = c->getDownBadge();
    }
    return b;
}

// Keeps every word, even one off the board, so that an index here is the word number that the
// stored chest choice refers to.
std::vector<GridRules::WordPlacement> GridScene::wordPlacements() const {
    std::vector<GridRules::WordPlacement> out;
    const int total = puzzleHelper->getTotalWords();
    for (int i = 0; i < total; ++i) {
        GridRules::WordPlacement w;
        const auto [row, column] = puzzleHelper->getStartingPos(i);
        w.row = row;
        w.column = column;
        w.orientation = puzzleHelper->getOrientation(i);
        w.size = puzzleHelper->getWordSize(i);
        w.tag = puzzleHelper->getWordTag(i);
        out.push_back(w);
    }
    return out;
}
