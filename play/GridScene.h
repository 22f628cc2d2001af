// GridScene.h: the crossword board of one level: building and restoring it, the chest letter,
// the tile fly-in and fly-out, swipe selection, slide indicators, the tutorial hand and the
// hand-over to the question screen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/TvrLayer.h"
#include "content/PuzzleHelper.h"
#include "play/GameLayer.h"
#include "play/GridCell.h"
#include "play/GridRules.h"
#include "play/Hint.h"

class Achievements;
class MpbGame;
namespace eng {
class ProgressTimer;
class EventListenerCustom;
}  // namespace eng

class GridScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 4;
    // Grid-layer children of the tutorial hand animation, by tag.
    static constexpr int kTagGlow = 1000, kTagHand = 1001, kTagToolTip = 1002, kTagOverlay = 1003,
                         kTagStrip = 1004;

    static eng::Ptr<eng::Scene> createScene();
    static eng::Ptr<GridScene> create();
    const char* getClassName() const override { return "GridScene"; }
    // What the hint on the first word shows once the board is in.
    void listFramesAhead(std::vector<std::string>& names) const override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onBackButtonPressed() override;
    void showLobbyScene(float) override;
    void onTouch(eng::Node* node) override;

    // Board (GridScene.cpp).
    void createGrid();
    void loadGrid();
    int getVectorPos(int row, int column) const { return column + row * columns; }
    std::pair<int, int> getGridPos(GridCell* cell) const;
    void restoreGrid();
    void restoreExposedLetters();
    void loadChest();
    void updateDailyQuizChestProgress();
    eng::Vec2 getGridCellPosOutView(GridCell* cell);
    float showGridEntryAnim();
    // The board's entry, with the question screen built once it is over; its length.
    float flyInBoard();
    float showGridExitAnim();
    float animateGridCellOnExit(int row, int column, float delay);
    float hideGameLayer();
    void showLevelsWithXAnim(bool questionShowing);

    // Swipe selection and slide indicators (GridSwipe.cpp).
    bool onGridTouchBegan(eng::Touch* touch, eng::Event* event);
    void onGridTouchMoved(eng::Touch* touch, eng::Event* event);
    void onGridTouchEnded(eng::Touch* touch, eng::Event* event);
    void cellSelectingLogic(eng::Vec2 point);
    std::vector<GridCell*> findNextPossibleCells(GridCell* cell);
    bool isWordSolvedInSwipeDirection(GridCell* cell, WordOrientation orientation);
    void selectCell(GridCell* cell, bool append);
    void selectPreviousCells(WordOrientation orientation);
    void selectNextCells(WordOrientation orientation);
    void wordSelectingLogic();
    void onWordSelected(int word);
    void clearSelectedCells(float);
    void showGameLayer(float);
    std::vector<GridCell*> getCellsInWord(int word, WordOrientation orientation);
    bool cellContainsPoint(GridCell* cell, eng::Vec2 point) const;
    GridCell* getNumberedCell(GridCell* cell, WordOrientation orientation);
    void slidingIndicatorLogic(eng::Vec2 point);
    bool showSlideIndicator(GridCell* cell, bool withSound);
    void showSlideIndicatorAcross(GridCell* cell);
    void showSlideIndicatorDown(GridCell* cell);
    void runSlideAnimation(WordOrientation orientation);
    void hideSlideIndiactors();
    void loadSlideIndicator();
    void performHapticFeedbackOnSelected();

    // Tutorial hand (GridTutorial.cpp).
    void showTutorialHintAnim(float);
    void stopTutorialHintAnim();
    bool isTutorialShowing() const;

    // The answering side (GridCompletion.cpp).
    void wordCorrectCallback(int word, const std::string& usedHints);
    void hintUsedCallback(GameLayer::HintType type, int word, int position);
    bool isWordAlreadyIn(int word);
    std::vector<int> findCharactersKnown();
    std::vector<int> findWordTags();
    int findChestLetterPos();
    bool checkPuzzleCompleted(float delay);
    void levelCompleted(float delay);
    void showLevelScene(float);
    void hideDoubleRewardPopup();
    void showDoubleRewardCoinAnim(eng::EventCustom*);
    void appEnterBgCallback(eng::EventCustom*);
    void saveUnsavedProgress();

    // Word and level completion, and the hint dialog (GridCompletion.cpp).
    void wordPlaceAnim(float);
    void showDoubleRewardPopup();
    void showHintDialog(Hint::Type type);
    void showCheers() {}
    Hint* getHintDialog() const { return hintDialog_.get(); }
    eng::Sprite* getDoubleRewardPopup() const { return doubleRewardPopup_.get(); }
    eng::Node* getDoubleRewardButton() const { return doubleRewardButton_.get(); }
    const std::vector<int>& getPlacedCells() const { return placedCells; }
    float getPlacementDuration() const { return placementDuration; }
    bool isLevelFinished() const { return levelFinished; }

    // Read access for tests and automation.
    eng::Layer* getGridLayer() const { return gridLayer_.get(); }
    const std::vector<eng::Ptr<GridCell>>& getCells() const { return cells; }
    const std::vector<eng::Ptr<GridCell>>& getSelectedCells() const { return selectedCells; }
    const std::vector<bool>& getSolvedWords() const { return solvedWords; }
    const std::vector<bool>& getHintUsedWords() const { return hintUsedWords; }
    GameLayer* getGameLayer() const { return gameLayer_.get(); }
    // The question screen, made once a grid and reused for every word; false if it fails.
    bool buildGameLayer();
    eng::Sprite* getAcrossIndicator() const { return acrossIndicator_.get(); }
    eng::Sprite* getDownIndicator() const { return downIndicator_.get(); }
    bool isIndicatorShowing() const { return indicatorShowing; }
    const GridRules::BoardGeometry& getGeometry() const { return geometry_; }
    float getLastEntryDuration() const { return lastEntryDuration; }
    int getLevelNumber() const { return level; }

protected:
    GridScene() = default;
    ~GridScene() override;

    // The board as plain values, from the cells' current state (for the rules).
    GridRules::Board boardState() const;
    std::vector<GridRules::WordPlacement> wordPlacements() const;
    GridCell* cellAt(int index) const;
    int indexOf(GridCell* cell) const;
    // The board cell whose square holds the grid-layer point, −1 for none.
    int hitCell(eng::Vec2 point) const;
    // The picture clues of the words through a touched cell, decoded on the loader's worker
    // while the finger moves, so the question screen the swipe opens finds them ready; those
    // of the touch before are let go (cell −1: only that).
    void prefetchClues(int cell);
    std::vector<int> selectionIndices() const;
    void setSelectionFromIndices(const std::vector<int>& indices);

    int level = 0;
    PuzzleHelper* puzzleHelper = nullptr;
    MpbGame* mpbGame = nullptr;
    Achievements* achievementsBook = nullptr;
    eng::Ptr<eng::Layer> gridLayer_;
    float cellWidth = GridRules::kCellSize;
    float cellHeight = GridRules::kCellSize;
    int columns = GridRules::kColumns;
    int rows = GridRules::kRows;
    float gap = 0;
    GridRules::BoardGeometry geometry_;
    std::vector<eng::Ptr<GridCell>> cells;
    std::vector<std::string> prefetchedClues_;
    // Which touch's clues are wanted: a load arriving for an older one is let go.
    std::shared_ptr<int> clueTouch_ = std::make_shared<int>(0);
    std::vector<bool> solvedWords;
    std::vector<bool> hintUsedWords;
    eng::Ptr<eng::Sprite> xButton_;
    eng::Ptr<eng::Sprite> chestBack_;
    eng::Ptr<eng::ProgressTimer> chestMeter_;
    int exposedLetterCount = 0;
    bool progressChanged = false;
    bool syncPending = false;
    bool levelFinished = false;
    bool chestWon = false;
    bool recreateOnEnter = false;
    float lastEntryDuration = 0;
    eng::Ptr<GameLayer> gameLayer_;

    // Swipe state.
    std::vector<eng::Ptr<GridCell>> selectedCells;
    bool touchMoved = false;
    eng::Ptr<eng::Sprite> acrossIndicator_;
    eng::Ptr<eng::Sprite> downIndicator_;
    bool indicatorShowing = false;
    int indicatedAcrossWord = -1;
    int indicatedDownWord = -1;
    float acrossIndicatorX = 0;
    float downIndicatorY = 0;

    eng::EventListenerCustom* backgroundListener_ = nullptr;

    // Word and level completion.
    // A coin flying from a grid-layer cell to the coin counter after t; returns the coin
    // icon's run (the time at which the counter has taken this coin and settled).
    float flyCoinToCounter(GridCell* cell, float t);
    void onDoubleRewardTapped();
    std::vector<int> placedCells;
    float placementDuration = 0;
    eng::Ptr<eng::Sprite> doubleRewardPopup_;
    eng::Ptr<eng::Sprite> doubleRewardButton_;
    eng::Ptr<eng::ProgressTimer> doubleRewardBar_;
    eng::Ptr<Hint> hintDialog_;
};
