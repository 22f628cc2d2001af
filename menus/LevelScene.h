// LevelScene.h: level selection: the ten levels of the selected category as rows (done,
// playable, locked), their entry animation, the unlock animation after a finished level, the
// completion dialog and the way back to the lobby.
#pragma once
#include "app/TvrLayer.h"
#include "engine/ui/ListView.h"
#include "menus/CategoryComplete.h"
#include "menus/LevelRules.h"

class PuzzleHelper;

class LevelScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 3;
    // Row children, by tag.
    static constexpr int kTagState = 0, kTagPlate = 4, kTagPlateText = 5, kTagBarLeft = 6, kTagBarRight = 7;
    // Unlock-animation sprites on a row, by tag.
    static constexpr int kTagAnimMark = 1, kTagAnimGlow = 2, kTagAnimGlowPart = 3;

    static eng::Ptr<eng::Scene> createScene(bool fromLobby);
    static eng::Ptr<LevelScene> create(bool fromLobby);
    const char* getClassName() const override { return "LevelScene"; }
    // The plates' entry, the unlock glow and the stars' turn.
    void listFramesAhead(std::vector<std::string>& names) const override;

    bool init(bool fromLobby);
    void onEnter() override;
    void onExit() override;
    void onTouch(eng::Node* node) override;
    void onBackButtonPressed() override;

    // Building and entry (LevelScene.cpp).
    void createLevels();
    void showLevelEntryAnim();
    void selectedItemEvent(eng::Ref* sender, eng::ListView::EventType type);
    int getLevelState(int index) const;
    void showGridScene();
    void showLobbyWithXAnim();
    void showLobbyScene(float) override;

    // Animations (LevelSceneAnim.cpp).
    void scrollToCurrentLevel(float);
    void loadLevelUnlockedAnim();
    void showLevelUnlockedAnim(float);
    void fixLevelUnlockAnimation();
    void showCurrentLevelAnim(float);
    void showStarAnim(float);
    void animateLevelStars(int row, float delay, float duration);
    void animateStar(eng::Sprite* star, float delay, float duration);
    void showShakeAnim(int row);

    // Read access for tests.
    eng::ListView* getListView() const { return list_.get(); }
    eng::Widget* getRow(int index) const;  // level index 0..9
    int getPlayableRow() const { return playableRow_; }
    CategoryComplete* getCategoryComplete() const { return complete_.get(); }
    float getFooterHeight() const { return footer_; }

protected:
    LevelScene() = default;
    void addRow(int index);
    bool complete() const;

    PuzzleHelper* puzzleHelper_ = nullptr;
    eng::Ptr<eng::ListView> list_;
    eng::Ptr<CategoryComplete> complete_;
    float rowWidth_ = 640;
    float footer_ = 120;
    float contentLength_ = 0;
    int playableRow_ = -1;
    bool fromLobby_ = false;
};
