// MenuRulesTest.cpp: the lobby's and level selection's plain rules.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "menus/LevelRules.h"
#include "menus/LobbyRules.h"

namespace {

// Stands in for the game's category lists and saved state, so a test sets only what it cares
// about. The three callbacks capture `this` and look at `locked` and `levels` when called, so the
// catalogue must outlive the input it made, and changes made after `input()` still show through
// it.
struct Catalogue {
    std::set<std::string> tutorial{"popculture", "movies", "music", "animals"};
    std::set<std::string> locked;
    std::map<std::string, int> levels;
    LobbyRules::OrderInput input(bool hintShown) const {
        LobbyRules::OrderInput in;
        in.starting = {"popculture", "movies", "music", "animals", "celebrities"};
        in.lockable = {"80s", "food", "geography", "sports", "social"};
        in.tutorial = {"popculture", "movies", "music", "animals"};
        in.tutorialHintShown = hintShown;
        // Tutorial categories count as tutorial only while the hint is pending, as the helper does.
        in.isTutorial = [this, hintShown](const std::string& id) { return !hintShown && tutorial.count(id); };
        in.isLocked = [this](const std::string& id) { return locked.count(id) > 0; };
        // An id without an entry counts as level 0, so tests list only categories with progress.
        // `find` is needed because `input` is const and `operator[]` on the map is not.
        in.level = [this](const std::string& id) {
            auto it = levels.find(id);
            return it == levels.end() ? 0 : it->second;
        };
        return in;
    }
};

using Order = std::vector<std::string>;

// The same catalogue is ordered twice. With the hint shown and movies at level 10, movies drops
// behind celebrities, the last starting category in progress, yet stays ahead of the locked 80s.
TEST(LobbyOrder, TutorialCategoriesFirstOnlyWhileTheHintIsPending) {
    Catalogue c;
    c.locked = {"80s", "food", "geography", "sports"};
    // The parentheses around `Order{...}` keep the preprocessor from splitting the list at its
    // commas into extra macro arguments.
    EXPECT_EQ(LobbyRules::tileOrder(c.input(false)),
              (Order{"popculture", "movies", "music", "animals", "celebrities", "80s", "food", "geography", "sports", "social"}));
    // Afterwards they take their normal place, once each.
    c.levels["movies"] = 10;
    EXPECT_EQ(LobbyRules::tileOrder(c.input(true)),
              (Order{"popculture", "music", "animals", "celebrities", "movies", "80s", "food", "geography", "sports", "social"}));
}

// Expected groups, in order: in progress (the four remaining starting categories, then 80s at
// level 3), completed (popculture, then geography), locked (food, sports), and social at the end.
// Within a group the input order holds, starting categories before lockable ones.
TEST(LobbyOrder, CompletedStartingCategoryAfterEveryInProgressOneIncludingUnlockedExtras) {
    Catalogue c;
    c.locked = {"food", "sports"};  // 80s and geography were unlocked
    c.levels = {{"popculture", 10}, {"geography", 10}, {"80s", 3}};
    const Order o = LobbyRules::tileOrder(c.input(true));
    EXPECT_EQ(o, (Order{"movies", "music", "animals", "celebrities", "80s", "popculture", "geography", "food", "sports", "social"}));
}

TEST(LobbyOrder, SocialIsAlwaysLastAndOnce) {
    Catalogue c;
    for (bool shown : {false, true}) {
        const Order o = LobbyRules::tileOrder(c.input(shown));
        // Stops the test on an empty order, since `back()` on an empty vector is undefined.
        ASSERT_FALSE(o.empty());
        EXPECT_EQ(o.back(), "social");
        EXPECT_EQ(std::count(o.begin(), o.end(), "social"), 1);
    }
}

// Four tiles of 134 and five gaps of 20.8 fill the width: 536 + 104 = 640. Nine tiles therefore
// need three rows, the last holding one tile.
TEST(LobbyLayout, NineTilesMakeThreeRowsOnA640WideScreen) {
    const LobbyRules::Layout l = LobbyRules::layout(640, 1136, 100, 9, false);
    EXPECT_EQ(l.rows, 3);
    EXPECT_NEAR(l.gap, 20.8f, 1e-4);
    EXPECT_NEAR(l.rowPitch, 175.6f, 1e-4);
    // Comes to 165 + 20.8 + 526.8 + 110 = 822.6, which leaves a shift of 1036 - 822.6 = 213.4 in
    // the view below the 100 high bar.
    EXPECT_NEAR(l.contentHeight, 165 + 20.8f + 3 * 175.6f + 110, 1e-3);
    EXPECT_NEAR(l.panelY, l.contentHeight - 82.5f, 1e-3);
    // The content is shorter than the view, so the view moves up by the difference.
    EXPECT_NEAR(l.viewShift, 1036 - l.contentHeight, 1e-3);
    float x, y, x2, y2;
    // Centres are measured from the bottom of the content, so y falls as the index grows: tile 0
    // sits at 569.8 and tile 4, the first of the second row, at 394.2.
    LobbyRules::tileCentre(l, 0, x, y);
    EXPECT_NEAR(x, 87.8f, 1e-4);
    EXPECT_NEAR(y, l.contentHeight - 165 - 67 - 20.8f, 1e-3);
    LobbyRules::tileCentre(l, 4, x2, y2);
    EXPECT_NEAR(x2, x, 1e-4);
    EXPECT_NEAR(y - y2, 175.6f, 1e-3);
    // The last column is centred at 552.2; adding half a tile (67) and the closing gap (20.8)
    // lands exactly on 640.
    LobbyRules::tileCentre(l, 3, x2, y2);
    EXPECT_NEAR(x2, 20.8f + 67 + 3 * 154.8f, 1e-3);
}

// Both calls pass the same 1136 height, so the extra 50 comes from the last argument alone. Forty
// tiles make ten rows and 2051.8 of content, more than the 1036 view, hence no shift.
TEST(LobbyLayout, TallScreensGetFiftyMoreAndLongContentDoesNotShift) {
    const LobbyRules::Layout a = LobbyRules::layout(640, 1136, 100, 40, false);
    const LobbyRules::Layout b = LobbyRules::layout(640, 1136, 100, 40, true);
    EXPECT_NEAR(b.contentHeight - a.contentHeight, 50, 1e-4);
    EXPECT_EQ(a.viewShift, 0);
}

// The text is 1440 minutes less the minutes gone today: at 12:30 that is 1440 - 750 = 690, or
// 11:30. Midnight itself reads as a full day, not as zero.
TEST(LobbyCountdown, MinutesLeftUntilMidnight) {
    const struct { int h, m; const char* text; } cases[] = {
        {23, 59, "00:01!"}, {0, 0, "24:00!"}, {12, 30, "11:30!"}, {0, 1, "23:59!"}, {22, 0, "02:00!"}};
    for (auto& c : cases) EXPECT_EQ(LobbyRules::countdownText(c.h, c.m), c.text) << c.h << ":" << c.m;
}

TEST(LobbyEntryAnimation, TilesLeaveInPairsAfterTheFirst) {
    float d = 0;
    const std::vector<float> delays = LobbyRules::entryDelays(12, &d);
    // Tile 11 is in the sixth pair, five steps of 1/30 after the first pair, so the reported delay
    // is 0.1 + 5/30, about 0.267.
    EXPECT_NEAR(d, 0.1f + 5.0f / 30, 1e-5);
    ASSERT_EQ(delays.size(), 12u);
    EXPECT_EQ(delays[0], 0);
    EXPECT_NEAR(delays[1], 0.1f, 1e-6);
    EXPECT_NEAR(delays[2], 0.1f, 1e-6);  // tiles 1 and 2 leave together
    EXPECT_NEAR(delays[3], 0.1f + 1.0f / 30, 1e-6);
    EXPECT_NEAR(delays[4], 0.1f + 1.0f / 30, 1e-6);
    // Without any pair the reported delay is still 0.1, not 0. The call also has to overwrite the
    // 0.267 left in `d`.
    LobbyRules::entryDelays(1, &d);
    EXPECT_NEAR(d, 0.1f, 1e-6);
}

TEST(LobbyDecisions, TileTapAndGreetingAndBackKey) {
    using LobbyRules::TileAction;
    // A lock outranks even level 10, and level 10 outranks a download that is still due. Only
    // below that do the last two flags choose between Download and Open.
    EXPECT_EQ(LobbyRules::tileAction(true, 10, true, false), TileAction::ShowUnlock);
    EXPECT_EQ(LobbyRules::tileAction(false, 10, true, false), TileAction::OpenCompleted);
    EXPECT_EQ(LobbyRules::tileAction(false, 3, true, false), TileAction::Download);
    EXPECT_EQ(LobbyRules::tileAction(false, 3, true, true), TileAction::Open);
    EXPECT_EQ(LobbyRules::tileAction(false, 0, false, false), TileAction::Open);

    using LobbyRules::Greeting;
    // Each line clears one more leading flag and leaves the later ones set, so the run pins the
    // order of precedence as well as the single answers.
    EXPECT_EQ(LobbyRules::entryGreeting(true, true, true, true, true), Greeting::SyncOption);
    EXPECT_EQ(LobbyRules::entryGreeting(false, true, true, true, true), Greeting::DeepLink);
    EXPECT_EQ(LobbyRules::entryGreeting(false, false, true, true, true), Greeting::UpdateDialog);
    EXPECT_EQ(LobbyRules::entryGreeting(false, false, false, true, true), Greeting::HintCategory);
    EXPECT_EQ(LobbyRules::entryGreeting(false, false, false, false, true), Greeting::HintUnlock);
    EXPECT_EQ(LobbyRules::entryGreeting(false, false, false, false, false), Greeting::PendingAchievement);

    using LobbyRules::BackAction;
    EXPECT_EQ(LobbyRules::backAction(true, true, true, true), BackAction::CloseUnlock);
    EXPECT_EQ(LobbyRules::backAction(false, true, true, true), BackAction::CloseSocial);
    // An open download closes whatever the fourth flag says. That flag matters only with the first
    // three clear, where it makes the key do nothing instead of exiting.
    EXPECT_EQ(LobbyRules::backAction(false, false, true, false), BackAction::CloseDownload);
    EXPECT_EQ(LobbyRules::backAction(false, false, true, true), BackAction::CloseDownload);
    EXPECT_EQ(LobbyRules::backAction(false, false, false, true), BackAction::Nothing);
    EXPECT_EQ(LobbyRules::backAction(false, false, false, false), BackAction::Exit);
}

// Indexes count from 0 while the level counts finished ones, so at level 3 index 3 is the next to
// play. With the last argument true the states lag one level behind: index 2 is still playable and
// index 3 still locked.
TEST(LevelStates, DisplayedStateHoldsTheFinishedLevelForTheUnlockAnimation) {
    using namespace LevelRules;
    // Current level 3 (levels 1-3 done): index 2 was just finished.
    EXPECT_EQ(displayedState(2, 3, false), DONE);
    EXPECT_EQ(displayedState(3, 3, false), PLAYABLE);
    EXPECT_EQ(displayedState(2, 3, true), PLAYABLE);
    EXPECT_EQ(displayedState(3, 3, true), LOCKED);
    EXPECT_EQ(displayedState(1, 3, true), DONE);
    EXPECT_EQ(displayedState(4, 3, true), LOCKED);
    // A complete category shows every level done, animation or not.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(displayedState(i, 10, true), DONE);
}

TEST(LevelStates, StarPairsAndTaps) {
    // Two neighbouring levels share a value, index / 2 + 1 in whole numbers: index 4 gives 3 and
    // index 9 gives 5.
    const int pairs[10] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(LevelRules::starPairs(i), pairs[i]);
    EXPECT_EQ(LevelRules::tapAction(LevelRules::PLAYABLE), LevelRules::TapAction::Play);
    EXPECT_EQ(LevelRules::tapAction(LevelRules::LOCKED), LevelRules::TapAction::Shake);
    EXPECT_EQ(LevelRules::tapAction(LevelRules::DONE), LevelRules::TapAction::Nothing);
    // -1 means there is no such level: the flag is off, the second argument is itself -1, or it
    // already equals the third.
    EXPECT_EQ(LevelRules::adUnlockedLevelBeforePlay(false, 2, 5), -1);
    EXPECT_EQ(LevelRules::adUnlockedLevelBeforePlay(true, -1, 5), -1);
    EXPECT_EQ(LevelRules::adUnlockedLevelBeforePlay(true, 5, 5), -1);
    EXPECT_EQ(LevelRules::adUnlockedLevelBeforePlay(true, 4, 5), 5);
}

TEST(LevelScroll, CentresThePlayableRowWithinTheContent) {
    // View 1036 high (640 x 1136, bar 100), footer 120: content 2480.
    const LevelRules::Scroll first = LevelRules::scrollToRow(0, 1036, 120);
    EXPECT_EQ(first.offset, 0);  // row 0 centre (186) is above the view's middle
    EXPECT_EQ(first.time, 0);
    const LevelRules::Scroll mid = LevelRules::scrollToRow(5, 1036, 120);
    // Row 5 is centred at 68 + 1180 + 118 = 1366; less half the view (518) that is an offset of
    // 848. At 0.2 per row height of 236 the scroll takes about 0.72.
    EXPECT_NEAR(mid.offset, 68 + 236 * 5 + 118 - 518, 1e-3);
    EXPECT_NEAR(mid.time, 0.2f * mid.offset / 236, 1e-5);
    // The last row cannot scroll past the end of the content.
    const LevelRules::Scroll last = LevelRules::scrollToRow(9, 1036, 120);
    // Here d = 2310 and L = 2480, so only 170 lies below the row's centre where half a view needs
    // 518. The missing 348 is taken off, giving 1444, which is exactly 2480 - 1036.
    const float d = 68 + 236 * 9 + 118, L = 120 + 2360;
    EXPECT_NEAR(last.offset, d - 518 - (518 - (L - d)), 1e-3);
}

TEST(LevelShake, ElevenStepsEndingAtHome) {
    const auto& s = LevelRules::shakeOffsets();
    ASSERT_EQ(s.size(), 11u);
    // The final offset must be zero, or the shaken item would stay displaced.
    EXPECT_EQ(s.back(), (std::pair<float, float>{0, 0}));
    // Eleven steps of 1/30 last about 0.367, and the input delay has to match, so changing the
    // number of steps means changing the constant too.
    EXPECT_NEAR(11.0f / 30, LevelRules::kShakeInputDelay, 0.001f);
}

}  // namespace
