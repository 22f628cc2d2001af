// GridSwipe.cpp: touches on the board become a selection of cells and then a word; taps show
// the slide indicators. The growth and fixing rules live in SwipeRules; this file applies them
// to the cells and animates the result.
#include "play/GridScene.h"

#include <algorithm>

#include "app/MpbGame.h"
#include "app/MpbLabel.h"
#include "engine/core/Actions.h"
#include "engine/core/Touch.h"
#include "engine/render/TextureCache.h"
#include "platform/PlatformCalls.h"
#include "play/SwipeRules.h"

namespace {
// The resting colour of both indicators. The setup, the end of each animation round and
// hideSlideIndiactors use it, so an indicator starts from the same tint however its last run
// ended.
const eng::Color3B kIndicatorTint{172, 58, 242};
}

// Refuses a touch outside the layer's own rectangle or while grid play is off; showGameLayer turns
// that off before the board leaves. An accepted touch starts as a tap, and onGridTouchMoved may
// turn it into a swipe.
bool GridScene::onGridTouchBegan(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 p = gridLayer_->convertToNodeSpace(touch->getLocation());
    const eng::Size sz = gridLayer_->getContentSize();
    if (!eng::Rect(0, 0, sz.width, sz.height).containsPoint(p) || !mpbGame->getGridPlay()) return false;
    touchMoved = false;
    prefetchClues(hitCell(p));
    return true;
}

// Starts loading the clue images of the words through the touched cell, so they may be ready
// before a word is chosen. A negative cell, such as a touch in the gap between cells, only drops
// the earlier images.
void GridScene::prefetchClues(int cell) {
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    // Each touch gets a new number before anything is dropped. A load still under way from an
    // earlier touch then finds a different number when it finishes and removes its own texture,
    // which the loop below could not yet reach.
    ++*clueTouch_;
    // The question screen is closed while the board takes touches: nothing shows these.
    for (const std::string& path : prefetchedClues_) cache->removeTextureForKey(path);
    prefetchedClues_.clear();
    if (cell < 0) return;
    // A cell index counts row by row: with 10 columns, cell 23 is row 2, column 3.
    for (int word : GridRules::wordsThrough(wordPlacements(), cell / columns, cell % columns)) {
        if (puzzleHelper->getWordHintType(word) == 0) continue;
        for (int i = 0; i < puzzleHelper->getNofImages(word); ++i) {
            const std::string path = puzzleHelper->getHintImagePath(word, i);
            // Textures already in the cache are not put on the list, so the next touch won't evict
            // images that something else loaded. The search of the list stops a path from being
            // requested twice while its first load is still running.
            if (cache->getTextureForKey(path) ||
                std::find(prefetchedClues_.begin(), prefetchedClues_.end(), path) != prefetchedClues_.end())
                continue;
            prefetchedClues_.push_back(path);
            // The callback holds its own copy of clueTouch_ and the number at request time, and
            // does not capture the scene.
            cache->addImageAsync(path, [touch = clueTouch_, mine = *clueTouch_, path](eng::Texture2D*) {
                if (*touch != mine) eng::TextureCache::getInstance()->removeTextureForKey(path);
            });
        }
    }
}

void GridScene::onGridTouchMoved(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 p = gridLayer_->convertToNodeSpace(touch->getLocation());
    const eng::Vec2 start = gridLayer_->convertToNodeSpace(touch->getStartLocation());
    // Movement of up to 3 units counts as finger jitter. Once passed, touchMoved stays set: a
    // finger that goes 4 units away and returns to 2 still selects, while one that never went
    // beyond 2 changes nothing.
    if (p.distance(start) > 3)
        touchMoved = true;
    else if (!touchMoved)
        return;
    cellSelectingLogic(p);
}

void GridScene::onGridTouchEnded(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 p = gridLayer_->convertToNodeSpace(touch->getLocation());
    const eng::Size sz = gridLayer_->getContentSize();
    // A tap shows indicators only after the tutorial is over. Anything else ends a swipe,
    // including a drag released outside the board, so a selection is always either turned into a
    // word or cleared.
    if (eng::Rect(0, 0, sz.width, sz.height).containsPoint(p) && !touchMoved && puzzleHelper->isTutorialHintShown())
        slidingIndicatorLogic(p);
    else
        wordSelectingLogic();
}

// Grows the selection by the cell under the finger. The cells are turned into indices,
// SwipeRules::growSelection works on that list, and the result is written back to selectedCells
// and to the cells' marks.
void GridScene::cellSelectingLogic(eng::Vec2 point) {
    // Indicators mark their cells as selected without adding them to selectedCells, so those marks
    // must go before the swipe makes its own.
    if (indicatorShowing) hideSlideIndiactors();
    const bool tutorialDone = puzzleHelper->isTutorialHintShown();
    std::vector<int> tutorialCells;
    if (!tutorialDone) {
        // Hint 0 is the across step; any other value is taken as down.
        const WordOrientation o =
            puzzleHelper->getCurrTutorialHint() == 0 ? WORD_ORIENTATION_ACROSS : WORD_ORIENTATION_DOWN;
        const int word = puzzleHelper->getTutorialHintWordNum(o);
        if (word == -1) {
            if (selectedCells.empty()) {
                // A category without a tutorial word ends the tutorial; later moves use all cells.
                puzzleHelper->setTutorialHintShown();
                return;
            }
        } else {
            for (GridCell* c : getCellsInWord(word, o)) tutorialCells.push_back(indexOf(c));
        }
    }
    std::vector<int> sel = selectionIndices();
    // During the tutorial the word's cells are passed along to limit the swipe; afterwards a null
    // pointer lifts that limit. The hit cell may be -1 when the finger is between cells.
    const SwipeRules::GrowResult res =
        SwipeRules::growSelection(boardState(), solvedWords, sel, hitCell(point), tutorialDone ? nullptr : &tutorialCells);
    // A negative result means the move added no cell, so the list, the marks and the haptics stay
    // as they were. This is the usual case while the finger stays within one cell.
    if (res.added < 0) return;
    setSelectionFromIndices(sel);
    cellAt(res.added)->setSelected(true);
    for (int n : res.filled) cellAt(n)->setSelected(true);
    performHapticFeedbackOnSelected();
}

std::vector<GridCell*> GridScene::findNextPossibleCells(GridCell* cell) {
    std::vector<GridCell*> out;
    for (int n : SwipeRules::findNextPossibleCells(boardState(), solvedWords, selectionIndices(), indexOf(cell)))
        out.push_back(cellAt(n));
    return out;
}

bool GridScene::isWordSolvedInSwipeDirection(GridCell* cell, WordOrientation orientation) {
    return SwipeRules::isWordSolvedInSwipeDirection(boardState(), solvedWords, indexOf(cell), int(orientation));
}

// Marks a cell and adds it at the end of the selection, or at the front when append is false, so
// the list keeps its order when a run is extended backwards.
void GridScene::selectCell(GridCell* cell, bool append) {
    cell->setSelected(true);
    if (append)
        selectedCells.push_back(cell);
    else
        selectedCells.insert(selectedCells.begin(), eng::Ptr<GridCell>(cell));
}

// The rules function extends sel itself and returns the cells it added; only those need a new mark
// before the longer list is stored.
void GridScene::selectPreviousCells(WordOrientation orientation) {
    std::vector<int> sel = selectionIndices();
    for (int n : SwipeRules::selectPreviousCells(boardState(), sel, int(orientation))) cellAt(n)->setSelected(true);
    setSelectionFromIndices(sel);
}

void GridScene::selectNextCells(WordOrientation orientation) {
    std::vector<int> sel = selectionIndices();
    for (int n : SwipeRules::selectNextCells(boardState(), sel, int(orientation))) cellAt(n)->setSelected(true);
    setSelectionFromIndices(sel);
}

// Ends a swipe. SwipeRules::endSwipe names the word, or gives a negative number, and may complete
// the selection with cells the finger skipped, which are marked here before the word is announced.
void GridScene::wordSelectingLogic() {
    std::vector<int> sel = selectionIndices();
    const SwipeRules::SwipeEnd end = SwipeRules::endSwipe(boardState(), sel);
    if (end.word < 0) {
        // Too short, or a run that names no word: nothing is selected.
        clearSelectedCells(0);
        return;
    }
    setSelectionFromIndices(sel);
    for (int n : end.filled) cellAt(n)->setSelected(true);
    onWordSelected(end.word);
    // The game layer opens after 0.05 s and this clearing comes at 1 s, so the swiped cells are
    // still in selectedCells when showGameLayer calls hideSlideIndiactors.
    scheduleOnce([this](float dt) { clearSelectedCells(dt); }, 1.0f, "clear-selection");
    stopTutorialHintAnim();
}

// Hands the chosen word and what the board knows of it to puzzleHelper at once, then opens the
// game layer a moment later. The count of exposed letters starts again from zero for each word.
void GridScene::onWordSelected(int word) {
    puzzleHelper->setSelectedWordNum(word);
    puzzleHelper->setSelectedWordInfo(findCharactersKnown(), findWordTags());
    puzzleHelper->setChestLetterPos(findChestLetterPos());
    exposedLetterCount = 0;
    scheduleOnce([this](float dt) { showGameLayer(dt); }, 0.05f, "show-game-layer");
}

void GridScene::clearSelectedCells(float) {
    for (auto& c : selectedCells) c->setSelected(false);
    selectedCells.clear();
}

void GridScene::showGameLayer(float) {
    hideSlideIndiactors();
    hideDoubleRewardPopup();
    // From here onGridTouchBegan refuses new touches and showSlideIndicator returns false, so
    // nothing can be selected while the tiles leave.
    mpbGame->setGridPlay(false);
    // The value returned by the exit animation is passed to the game layer's show, which ties the
    // layer's entry to the board's exit.
    const float d = showGridExitAnim();
    if (!buildGameLayer()) return;
    gameLayer_->show(d);
}

// Builds the layer on first need and keeps it for later words. If creation fails gameLayer_ stays
// null, so the next call tries again.
bool GridScene::buildGameLayer() {
    if (gameLayer_) return true;
    gameLayer_ = GameLayer::create();
    if (!gameLayer_) return false;
    gameLayer_->setName("game-layer");
    // Built hidden (and inert: its listeners need it visible) until a word is chosen.
    gameLayer_->setVisible(false);
    addChild(gameLayer_.get(), 1001);
    // Both callbacks capture this scene by raw pointer, so the layer must not call them once the
    // scene is gone.
    gameLayer_->registerCallback(
        [this](int word, const std::string& hints) { wordCorrectCallback(word, hints); },
        [this](GameLayer::HintType t, int word, int pos) { hintUsedCallback(t, word, pos); });
    return true;
}

// Walks from the word's start, along the columns for across and along the rows for down. It stops
// at the board's edge, so the list can be shorter than the word: 5 letters across from column 3 of
// 6 give columns 3, 4 and 5. Callers must accept an empty list.
std::vector<GridCell*> GridScene::getCellsInWord(int word, WordOrientation orientation) {
    std::vector<GridCell*> out;
    const auto [row, column] = puzzleHelper->getStartingPos(word);
    const int size = puzzleHelper->getWordSize(word);
    for (int n = 0; n < size; ++n) {
        const int r = row + (orientation == WORD_ORIENTATION_ACROSS ? 0 : n);
        const int k = column + (orientation == WORD_ORIENTATION_ACROSS ? n : 0);
        if (r < 0 || r >= rows || k < 0 || k >= columns) break;
        out.push_back(cellAt(getVectorPos(r, k)));
    }
    return out;
}

// The cell's position is taken as its centre: a cell 60 wide at x 100 covers 70 to 130. The point
// must be in gridLayer_ coordinates, as the touch handlers convert it.
bool GridScene::cellContainsPoint(GridCell* cell, eng::Vec2 point) const {
    const eng::Size sz = cell->getContentSize();
    const eng::Vec2 c = cell->getPosition();
    return eng::Rect(c.x - sz.width / 2, c.y - sz.height / 2, sz.width, sz.height).containsPoint(point);
}

GridCell* GridScene::getNumberedCell(GridCell* cell, WordOrientation orientation) {
    return cellAt(SwipeRules::runStart(boardState(), indexOf(cell), int(orientation)));
}

// Returns an index into cells, or -1 for the gaps and the area outside. If two cells share an
// edge, the first in the list wins.
int GridScene::hitCell(eng::Vec2 point) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cellContainsPoint(cells[i].get(), point)) return int(i);
    return -1;
}

std::vector<int> GridScene::selectionIndices() const {
    std::vector<int> out;
    for (const auto& c : selectedCells) out.push_back(indexOf(c.get()));
    return out;
}

// Replaces only the list and skips indices that have no cell. The marks on the cells are separate,
// so callers set them with setSelected.
void GridScene::setSelectionFromIndices(const std::vector<int>& indices) {
    selectedCells.clear();
    for (int n : indices)
        if (GridCell* c = cellAt(n)) selectedCells.push_back(c);
}

void GridScene::performHapticFeedbackOnSelected() {
    PCHapticFeedback(SwipeRules::hapticLevel(int(selectedCells.size())));
}

// ---- slide indicators ----

void GridScene::loadSlideIndicator() {
    // Builds one hidden indicator with its letter under tag 0 and its number under tag 1; the
    // label and animation code finds them by those tags. A missing frame gives a null sprite,
    // which the users of the indicators check for.
    auto make = [this](const char* frame, const char* name, eng::Vec2 letterOffset, eng::Vec2 numberPos) {
        eng::Ptr<eng::Sprite> s = eng::Sprite::createWithSpriteFrameName(frame);
        if (!s) return s;
        s->setColor(kIndicatorTint);
        s->setVisible(false);
        s->setName(name);
        const eng::Size sz = s->getContentSize();
        if (eng::Ptr<MpbLabel> letter = MpbLabel::create(" ", 38, MpbLabel::TTF)) {
            letter->setColor(eng::Color3B{255, 255, 255});
            letter->setPosition(sz.width / 2 + letterOffset.x, sz.height / 2 + letterOffset.y);
            s->addChild(letter.get(), 1, 0);
        }
        if (eng::Ptr<MpbLabel> number = MpbLabel::create(" ", 30, MpbLabel::TTF)) {
            number->setColor(eng::Color3B{255, 255, 255});
            // Anchored at its top left corner, the number keeps its place in the corner whether it
            // has one digit or two.
            number->setAnchorPoint(eng::Vec2(0, 1));
            number->setPosition(numberPos.x, sz.height + numberPos.y);
            s->addChild(number.get(), 1, 1);
        }
        gridLayer_->addChild(s.get(), 1005);
        return s;
    };
    // The letter offsets undo the shift of the sprite: the across indicator sits 10 right of the
    // cell's centre and its letter 10 left of its own, so the letter lands on the cell's. The down
    // indicator does the same vertically.
    acrossIndicator_ = make("block-across-0.png", "indicator-across", eng::Vec2(-10, 0), eng::Vec2(17, -8));
    downIndicator_ = make("block-down-0.png", "indicator-down", eng::Vec2(0, 10), eng::Vec2(8, -18));
}

void GridScene::slidingIndicatorLogic(eng::Vec2 point) {
    GridCell* cell = cellAt(hitCell(point));
    if (cell && !cell->isInactive()) showSlideIndicator(cell, true);
}

// Replaces the indicators on show with those for the given cell. It returns true whenever grid
// play is on and there is a cell, even if neither direction has an indicator to show.
bool GridScene::showSlideIndicator(GridCell* cell, bool withSound) {
    if (!mpbGame->getGridPlay() || !cell) return false;
    hideSlideIndiactors();
    const SwipeRules::IndicatorChoice ch = SwipeRules::indicatorFor(boardState(), solvedWords, indexOf(cell));
    // Both word numbers must be stored before the show calls, which read them for the label and
    // for the length of the slide.
    indicatedAcrossWord = ch.acrossWord;
    indicatedDownWord = ch.downWord;
    if (ch.across) showSlideIndicatorAcross(cellAt(ch.acrossCell));
    if (ch.down) showSlideIndicatorDown(cellAt(ch.downCell));
    if ((ch.across || ch.down) && withSound) mpbGame->playSound("sounds/CrossWord_ClickTile.mp3");
    indicatorShowing = true;
    return true;
}

namespace {

void setIndicatorLabels(eng::Sprite* ind, GridCell* cell, int wordTag, float numberScale) {
    if (auto* letter = dynamic_cast<MpbLabel*>(ind->getChildByTag(0)))
        letter->setString(cell->isEmpty() ? std::string(" ") : std::string(1, cell->getAlphabet()));
    if (auto* number = dynamic_cast<MpbLabel*>(ind->getChildByTag(1))) {
        number->setString(std::to_string(wordTag));
        number->setScale(numberScale);
    }
}

}  // namespace

void GridScene::showSlideIndicatorAcross(GridCell* a) {
    if (!a || !acrossIndicator_) return;
    a->setSelected(true);
    const eng::Vec2 p = a->getOriginalPosition();
    acrossIndicatorX = p.x + 10;
    acrossIndicator_->setPosition(acrossIndicatorX, p.y);
    float base = 1;
    if (auto* number = dynamic_cast<MpbLabel*>(acrossIndicator_->getChildByTag(1))) base = number->getMpbScale();
    // The number shrinks to half when the cell already holds a letter, to leave room for it, and
    // is full size over an empty cell.
    setIndicatorLabels(acrossIndicator_.get(), a, puzzleHelper->getWordTag(indicatedAcrossWord),
                       a->isEmpty() ? base : base * 0.5f);
    acrossIndicator_->setVisible(true);
    runSlideAnimation(WORD_ORIENTATION_ACROSS);
}

void GridScene::showSlideIndicatorDown(GridCell* d) {
    if (!d || !downIndicator_) return;
    d->setSelected(true);
    const eng::Vec2 p = d->getOriginalPosition();
    downIndicatorY = p.y - 10;
    downIndicator_->setPosition(p.x, downIndicatorY);
    setIndicatorLabels(downIndicator_.get(), d, puzzleHelper->getWordTag(indicatedDownWord), d->isEmpty() ? 1.0f : 0.5f);
    downIndicator_->setVisible(true);
    runSlideAnimation(WORD_ORIENTATION_DOWN);
}

// Plays an endless slide from the first cell to the last. The caller must have stored the resting
// position first, because it is copied into the action to bring the sprite back each round.
void GridScene::runSlideAnimation(WordOrientation orientation) {
    const bool across = orientation == WORD_ORIENTATION_ACROSS;
    eng::Sprite* ind = across ? acrossIndicator_.get() : downIndicator_.get();
    const int word = across ? indicatedAcrossWord : indicatedDownWord;
    if (!ind || word < 0) return;
    const float g = gap, s = cellWidth + gap;
    const int n = puzzleHelper->getWordSize(word);
    const float D = s * float(n - 1);
    // A one-letter word has nowhere to slide, and this also keeps the division below from dividing
    // by zero.
    if (D <= 0) return;
    // Seconds per unit of distance, so a slide takes 0.6 s whatever the word's length. With cells
    // 50 wide, a gap of 5 and 4 letters, D is 165 and the moves are 5, 10, 135, 10 and 5, which
    // add up to 165.
    const float v = 0.6f / D;
    const std::string kind = across ? "across" : "down";
    auto dir = [across](float len) { return across ? eng::Vec2(len, 0) : eng::Vec2(0, -len); };
    auto frame = [ind, kind](int i, bool labels) {
        return eng::CallFunc::create([ind, kind, i, labels] {
            ind->setSpriteFrame("block-" + kind + "-" + std::to_string(i) + ".png");
            if (eng::Node* l = ind->getChildByTag(0)) l->setVisible(labels);
            if (eng::Node* l = ind->getChildByTag(1)) l->setVisible(labels);
        });
    };
    auto move = [&](float len) { return eng::MoveBy::create(v * len, dir(len)); };
    const float restX = acrossIndicatorX, restY = downIndicatorY;
    eng::Sequence* seq = eng::Sequence::create({
        eng::TintTo::create(0.1f, 213, 58, 242),
        eng::TintTo::create(0.1f, 254, 140, 255),
        frame(1, false),
        move(g),
        frame(2, false),
        move(2 * g),
        frame(3, false),
        move(D - 6 * g),
        frame(2, false),
        move(2 * g),
        frame(1, false),
        move(g),
        frame(0, false),
        eng::FadeOut::create(0.1f),
        eng::CallFunc::create([ind, across, restX, restY] {
            // The round ends faded out and D away from its start. Without this reset the next
            // round would begin there, invisible, and drift further each time.
            if (eng::Node* l = ind->getChildByTag(0)) l->setVisible(true);
            if (eng::Node* l = ind->getChildByTag(1)) l->setVisible(true);
            if (across)
                ind->setPositionX(restX);
            else
                ind->setPositionY(restY);
            ind->setOpacity(255);
            ind->setColor(kIndicatorTint);
        }),
    });
    ind->runAction(eng::RepeatForever::create(eng::EaseCubicActionOut::create(seq)));
}

void GridScene::hideSlideIndiactors() {
    for (auto [ind, frame] : {std::pair{acrossIndicator_.get(), "block-across-0.png"},
                              std::pair{downIndicator_.get(), "block-down-0.png"}}) {
        if (!ind) continue;
        // The animation can be stopped at any point of a round, so the frame, opacity, tint and
        // labels are all restored here. The position is not, because the show functions set it
        // again.
        ind->stopAllActions();
        ind->setVisible(false);
        ind->setSpriteFrame(std::string(frame));
        ind->setOpacity(255);
        ind->setColor(kIndicatorTint);
        if (eng::Node* l = ind->getChildByTag(0)) l->setVisible(true);
        if (eng::Node* l = ind->getChildByTag(1)) l->setVisible(true);
    }
    // The indicators' own purple cells go back; a swiped word keeps its purple while the
    // tiles fly out (it is cleared a second after the swipe).
    for (auto& c : cells) {
        if (!c->isSelected()) continue;
        const bool inSwipe = std::any_of(selectedCells.begin(), selectedCells.end(),
                                         [&](const eng::Ptr<GridCell>& s) { return s.get() == c.get(); });
        if (!inSwipe) c->setSelected(false);
    }
    indicatorShowing = false;
}
