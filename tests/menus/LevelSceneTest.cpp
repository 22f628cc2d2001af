// LevelSceneTest.cpp: level selection on the built content: rows, the unlock animation after a
// finished level, the completion dialog and the locked-row shake.
#include <cstdio>

#include "MenuFixture.h"
#include "menus/CategoryComplete.h"

namespace {

// A null node and a node that is not a sprite both give "", so a missing icon fails the comparison
// with a frame name without a crash.
std::string frameOf(eng::Node* n) {
    auto* s = dynamic_cast<eng::Sprite*>(n);
    return s ? s->getFrameName() : std::string();
}

// Each test first puts the player's state in place with select() and then builds the scene with
// runLevels(), since the rows and their animation follow from the state found at that point.
class LevelSceneTest : public MenuTest {
protected:
    std::string category() const { return ph()->getCategories().front(); }
    // Selects the category at this current level as the lobby would.
    void select(int level, bool justFinished) {
        pastTutorial();
        setLevel(category(), level);
        ASSERT_TRUE(ph()->init(category(), false));
        // This flag stands for a level finished just before. The scene built next goes by it when
        // choosing between the unlock animation or completion dialog and plain rows.
        ph()->setShowAnimUnlocked(justFinished);
    }
};

TEST_F(LevelSceneTest, RowsShowStatesPlatesStarsAndHeader) {
    // Levels count from zero here: at level 2 rows 0 and 1 are done, row 2 is the one to play and
    // rows 3 to 9 are locked.
    select(2, false);
    LevelScene* s = runLevels();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(running()->getTag(), LevelScene::kSceneTag);
    const char* expect[10] = {"level-tick.png", "level-tick.png", "level-star.png", "level-lock.png", "level-lock.png",
                              "level-lock.png", "level-lock.png", "level-lock.png", "level-lock.png", "level-lock.png"};
    for (int i = 0; i < 10; ++i) {
        eng::Widget* row = s->getRow(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(frameOf(row->getChildByTag(LevelScene::kTagState)), expect[i]) << i;
        EXPECT_EQ(row->getContentSize().height, 236);
        auto* text = dynamic_cast<eng::Label*>(row->getChildByTag(LevelScene::kTagPlateText));
        ASSERT_NE(text, nullptr);
        char want[16];
        // The plate counts from one, so row 0 reads "LEVEL 1".
        std::snprintf(want, sizeof want, "LEVEL %d", i + 1);
        EXPECT_EQ(text->getString(), want);
        // The row to play has the longer left bar, 193 against 174 for done and locked rows alike.
        EXPECT_EQ(row->getChildByTag(LevelScene::kTagBarLeft)->getContentSize().width, i == 2 ? 193 : 174);
        // Every second row gains a pair of stars: one for rows 0 and 1, five for rows 8 and 9.
        // Names end in the row and the pair, so row 5 with three pairs has right_star_52 but no
        // left_star_53. That checks the last pair and that none follows it.
        const int pairs = i / 2 + 1;
        char name[32];
        std::snprintf(name, sizeof name, "right_star_%d%d", i, pairs - 1);
        EXPECT_NE(row->getChildByName(name), nullptr) << i;
        std::snprintf(name, sizeof name, "left_star_%d%d", i, pairs);
        EXPECT_EQ(row->getChildByName(name), nullptr) << i;
    }
    EXPECT_EQ(s->getPlayableRow(), 2);
    // With the header the first level row starts 68 points below the top of the list.
    EXPECT_EQ(s->getListView()->getItems().front()->getContentSize().height, 68);
}

TEST_F(LevelSceneTest, FinishingLevelThreeTurnsItIntoATickAndLevelFourIntoAStar) {
    // The current level has already moved on to 3, so row 2 is the level just finished and row 3
    // the one it unlocks.
    select(3, true);
    LevelScene* s = runLevels();
    eng::Widget* done = s->getRow(2);
    eng::Widget* next = s->getRow(3);
    // Before the animation: level 3 still looks playable and level 4 locked.
    EXPECT_EQ(frameOf(done->getChildByTag(LevelScene::kTagState)), "level-star.png");
    EXPECT_EQ(frameOf(next->getChildByTag(LevelScene::kTagState)), "level-lock.png");
    // The coming icon is a second node laid in the row from the start at opacity 0. The animation
    // fades the old state icon out and this one in, so both nodes exist before and after it.
    ASSERT_NE(done->getChildByTag(LevelScene::kTagAnimMark), nullptr);
    EXPECT_EQ(frameOf(done->getChildByTag(LevelScene::kTagAnimMark)), "level-tick.png");
    EXPECT_EQ(frameOf(next->getChildByTag(LevelScene::kTagAnimMark)), "level-star.png");
    EXPECT_EQ(done->getChildByTag(LevelScene::kTagAnimMark)->getOpacity(), 0);
    // About 2.23 seconds in all, enough for the whole animation to end.
    step(0.7333f + 0.3f + 1.2f);
    EXPECT_EQ(done->getChildByTag(LevelScene::kTagState)->getOpacity(), 0);
    EXPECT_EQ(done->getChildByTag(LevelScene::kTagAnimMark)->getOpacity(), 255);
    EXPECT_EQ(next->getChildByTag(LevelScene::kTagState)->getOpacity(), 0);
    EXPECT_EQ(next->getChildByTag(LevelScene::kTagAnimMark)->getOpacity(), 255);
    // Playing the animation uses up the flag, so the next level selection does not repeat it.
    EXPECT_FALSE(ph()->getShowAnimUnlocked());
    EXPECT_TRUE(s->inputEnabled);
}

TEST_F(LevelSceneTest, MissingUnlockNodesReturnToAFreshLobby) {
    select(3, true);
    LevelScene* s = runLevels();
    // One node that the animation needs is taken away before it starts. The scene must then leave
    // for the lobby and still drop the flag, or the animation would remain owed.
    s->getRow(2)->removeChildByTag(LevelScene::kTagAnimGlowPart);
    step(2.5f);
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
    EXPECT_FALSE(ph()->getShowAnimUnlocked());
}

TEST_F(LevelSceneTest, FinishingLevelTenShowsTheCompletionDialog) {
    // Level 10 is one past the last row, so all ten rows are ticked and none is left to play.
    select(10, true);
    LevelScene* s = runLevels();
    CategoryComplete* d = s->getCategoryComplete();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(frameOf(s->getRow(i)->getChildByTag(LevelScene::kTagState)), "level-tick.png");
    step(1.5f);
    // Back closes it and the player stays here; rows open nothing.
    back();
    step(0.3f);
    // Closing only hides the dialog; the same object is shown again further down, so d stays
    // usable.
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(running()->getTag(), LevelScene::kSceneTag);
    tap(world(s->getRow(0)));
    step(0.5f);
    EXPECT_EQ(running()->getTag(), LevelScene::kSceneTag);
    // CONTINUE! returns to the lobby.
    d->show(false);
    tap(world(d->getContinueButton()));
    step(0.5f);
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
}

TEST_F(LevelSceneTest, ComingBackWithoutAFinishedLevelShowsNoDialog) {
    // The level is the same as in the test above and just the flag differs: a completed category
    // alone does not create the dialog.
    select(10, false);
    LevelScene* s = runLevels();
    EXPECT_EQ(s->getCategoryComplete(), nullptr);
}

TEST_F(LevelSceneTest, LockedLevelShakesAndIgnoresTapsForTheShake) {
    select(0, false);
    LevelScene* s = runLevels();
    // Input is off while the scene comes in, so the test waits and then checks that taps count
    // before it makes one.
    step(1.3f);
    ASSERT_TRUE(s->inputEnabled);
    eng::Node* icon = s->getRow(2)->getChildByTag(LevelScene::kTagState);
    // The resting place is noted before the tap, because the shake moves the icon and must bring
    // it back to exactly this point.
    const eng::Vec2 home = icon->getPosition();
    tap(world(s->getRow(2)));
    EXPECT_FALSE(s->inputEnabled);
    EXPECT_NE(icon->getPosition(), home);
    // The playable row does not open during the shake.
    step(0.1f);
    tap(world(s->getRow(0)));
    EXPECT_EQ(running()->getTag(), LevelScene::kSceneTag);
    // The steps add up to 0.3 of the shake's 0.3667 seconds, and the frames run by the taps use
    // some of the rest. So input is still off here and back on three frames later.
    step(0.3667f - 0.1f - 4.0f / 60);
    EXPECT_FALSE(s->inputEnabled);
    step(3.0f / 60);
    EXPECT_TRUE(s->inputEnabled);
    step(0.1f);
    EXPECT_EQ(icon->getPosition(), home);
}

TEST_F(LevelSceneTest, CloseButtonAndBackReturnToTheLobby) {
    select(1, false);
    LevelScene* s = runLevels();
    step(1.3f);
    tap(world(s->getCloseButton()));
    // 8/30 of a second, about 0.27, passes before the scene changes; the added 0.1 is slack.
    step(8.0f / 30 + 0.1f);
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
    EXPECT_FALSE(ph()->getShowAnimUnlocked());
}

}  // namespace

TEST_F(LevelSceneTest, AnUnlockAnimationOwedToOneCategoryNeverPlaysElsewhereOrLater) {
    // A level of the first category was just finished (its next level unlocked, the animation
    // owed); the player then opens a level selection without passing that category's one.
    struct Case {
        const char* what;
        bool throughLobby;
        bool sameCategory;
        int level;  // the opened category's current level
    } cases[] = {{"fresh category, straight", false, false, 0},
                 {"category with progress, straight", false, false, 2},
                 {"fresh category, through the lobby", true, false, 0},
                 {"category with progress, through the lobby", true, false, 2},
                 {"the same category later, through the lobby", true, true, 4}};
    for (const Case& c : cases) {
        pastTutorial();
        const std::string a = ph()->getCategories()[0], b = ph()->getCategories()[1];
        setLevel(a, 3);
        ASSERT_TRUE(ph()->init(a, false));
        // The flag is raised by the game's own unlocking step here and not set by hand as in
        // select(), so what goes with it is in place too.
        ph()->unlockNextLevel();
        ASSERT_TRUE(ph()->getShowAnimUnlocked());
        if (c.throughLobby) ASSERT_NE(runLobby(), nullptr);
        const std::string open = c.sameCategory ? a : b;
        setLevel(open, c.level);
        ASSERT_TRUE(ph()->init(open, false));
        LevelScene* s = runLevels();
        ASSERT_NE(s, nullptr) << c.what;
        // Longer than the 2.23 seconds a full unlock animation takes, so one started by mistake
        // would have run, or failed and left for the lobby, by now.
        step(2.5f);
        EXPECT_EQ(running()->getTag(), LevelScene::kSceneTag) << c.what << ": bounced to the lobby";
        for (int i = 0; i < 10; ++i)
            if (eng::Widget* row = s->getRow(i)) EXPECT_EQ(row->getChildByTag(LevelScene::kTagAnimMark), nullptr) << c.what << " row " << i;
        EXPECT_FALSE(ph()->getShowAnimUnlocked()) << c.what;
    }
}
