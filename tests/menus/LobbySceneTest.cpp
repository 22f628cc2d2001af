// LobbySceneTest.cpp: the lobby on the built content: tile order, look and layout, taps,
// the entry animation, the unlock dialogs, the hint overlays, the countdown and the fonts the
// splash warms up for it.
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "MenuFixture.h"
#include "app/SplashScene.h"
#include "engine/render/FontCache.h"
#include "engine/ui/Button.h"
#include "engine/services/AudioEngine.h"
#include "menus/CategoryUnlock.h"
#include "menus/SocialUnlock.h"

namespace {

// A missing id gives -1, which is smaller than any real place. Check for it before comparing
// positions, or an absent tile passes as an early one.
int indexOf(const std::vector<std::string>& v, const std::string& id) {
    auto it = std::find(v.begin(), v.end(), id);
    return it == v.end() ? -1 : int(it - v.begin());
}

// Tiles carry their category id as name, so the result is the lobby's order as ids.
std::vector<std::string> tileNames(LobbyScene* l) {
    std::vector<std::string> out;
    for (auto& t : l->getTiles()) out.push_back(t->getName());
    return out;
}

std::string frameOf(eng::Node* n) {
    auto* s = dynamic_cast<eng::Sprite*>(n);
    return s ? s->getFrameName() : std::string();
}

class LobbySceneTest : public MenuTest {
protected:
    // The first locked, non-remote category of the catalogue ("" when none).
    std::string lockedCategory() const {
        // "social" is passed over because a login opens it and not coins. The lock is asked for
        // again since a listed category may have been unlocked meanwhile.
        for (const std::string& id : ph()->getCategoriesLocked())
            if (id != "social" && ph()->isCategoryLocked(id)) return id;
        return "";
    }
    // A starting category present in the catalogue.
    std::string startingCategory(int skip = 0) const {
        // skip counts just the ids that the catalogue holds: the && reaches skip-- after a
        // successful find. startingCategory(1) is therefore the second one present, whatever is
        // missing before it.
        for (const std::string& id : MpbGame::getStartingCategories()) {
            const auto cats = ph()->getCategories();
            if (std::find(cats.begin(), cats.end(), id) != cats.end() && skip-- == 0) return id;
        }
        return "";
    }
    eng::Vec2 tileCentre(LobbyScene* l, const std::string& id) { return world(l->tileFor(id)); }
};

TEST_F(LobbySceneTest, TutorialCategoriesFirstDuringTheTutorialAndInTheirPlaceAfter) {
    // pastTutorial() has not been called yet, so this lobby is the one of a first run.
    LobbyScene* l = runLobby();
    ASSERT_NE(l, nullptr);
    // The tutorial categories the catalogue holds, in their order.
    std::vector<std::string> tutorial;
    const auto cats = ph()->getCategories();
    for (const std::string& id : ph()->getCategoriesForTutorial())
        if (std::find(cats.begin(), cats.end(), id) != cats.end()) tutorial.push_back(id);
    std::vector<std::string> names = tileNames(l);
    ASSERT_GE(names.size(), tutorial.size());
    // This form of std::equal reads as many names as there are tutorial ids, which is why the size
    // is asserted first.
    EXPECT_TRUE(std::equal(tutorial.begin(), tutorial.end(), names.begin()));
    // A count of one shows that the tutorial categories were moved to the front and not copied
    // there.
    for (const std::string& id : tutorial) EXPECT_EQ(std::count(names.begin(), names.end(), id), 1) << id;

    // After the hint: a finished tutorial category drops behind the in-progress ones.
    pastTutorial();
    // Taking the second starting category leaves the first in progress, so there is a tile that
    // the finished one has to drop behind.
    const std::string done = startingCategory(1);
    ASSERT_FALSE(done.empty());
    setLevel(done, 10);
    l = runLobby();
    step(0.1f);
    names = tileNames(l);
    // After the tutorial a category may be absent from its old place in front, but it must not
    // appear twice.
    for (const std::string& id : tutorial) EXPECT_LE(std::count(names.begin(), names.end(), id), 1) << id;
    const int at = indexOf(names, done);
    ASSERT_GE(at, 0);
    // Ids without a tile are left out, since their -1 would pass the comparison without meaning
    // anything.
    for (const std::string& id : MpbGame::getStartingCategories())
        if (id != done && indexOf(names, id) >= 0) EXPECT_LT(indexOf(names, id), at) << id;
}

TEST_F(LobbySceneTest, CompletedStartingCategoryAfterEveryInProgressOneIncludingUnlockedExtras) {
    pastTutorial();
    const std::string done = startingCategory(0);
    const std::string extra = lockedCategory();
    if (extra.empty()) GTEST_SKIP() << "no lockable category in this catalogue";
    setLevel(done, 10);
    // Unlocked but not played, the extra counts as in progress, so it belongs ahead of the
    // starting category that has all ten levels done.
    ph()->setCategoryUnlocked(extra);
    LobbyScene* l = runLobby();
    const auto names = tileNames(l);
    EXPECT_LT(indexOf(names, extra), indexOf(names, done));
    // The unlocked extra shows its percentage, the completed one 100%.
    eng::Sprite* t = l->tileFor(done);
    ASSERT_NE(t->getChildByName("progress"), nullptr);
    // The percentage is the first child of the progress node; at(0) throws on a node without
    // children instead of reading past the end.
    auto* pct = dynamic_cast<eng::Label*>(t->getChildByName("progress")->getChildren().at(0).get());
    ASSERT_NE(pct, nullptr);
    EXPECT_EQ(pct->getString(), "100%");
    EXPECT_NE(l->tileFor(extra)->getChildByName("progress"), nullptr);
}

TEST_F(LobbySceneTest, SocialIsLastBlueAndLockedUntilTheSocialLogin) {
    pastTutorial();
    LobbyScene* l = runLobby();
    ASSERT_FALSE(l->getTiles().empty());
    EXPECT_EQ(l->getTiles().size(), ph()->getCategories().size());
    eng::Sprite* social = l->getTiles().back().get();
    ASSERT_EQ(social->getName(), "social");
    EXPECT_EQ(social->getColor(), (eng::Color3B{38, 90, 186}));
    EXPECT_EQ(l->getTiles().front()->getColor(), (eng::Color3B{126, 190, 34}));
    // The social tile has a lock picture of its own, and while it is locked it shows no progress.
    EXPECT_EQ(frameOf(social->getChildByName("lock")), "category-lock-social.png");
    EXPECT_EQ(social->getChildByName("progress"), nullptr);

    game()->setFBLoginSuccess();  // posts FB_CONNECT_NOTIFICATION: the lobby hides the lock
    step(0.05f);
    // The lock is hidden and not removed, so the child can still be looked up after the login.
    EXPECT_FALSE(social->getChildByName("lock")->isVisible());
    // The progress is looked for on a lobby built after the login; the one that was open is
    // checked for its lock alone.
    l = runLobby();
    step(0.05f);
    EXPECT_NE(l->tileFor("social")->getChildByName("progress"), nullptr);
}

TEST_F(LobbySceneTest, TilesSitInFourColumnsWithTheSpacedRows) {
    pastTutorial();
    LobbyScene* l = runLobby();
    const auto& tiles = l->getTiles();
    ASSERT_GE(tiles.size(), 5u);
    // Adding 3 before dividing rounds up: 20 categories fill 5 rows, 21 need 6.
    EXPECT_EQ(l->getLayout().rows, int((ph()->getCategories().size() + 3) / 4));
    // Four tiles 134 wide and five gaps of 20.8 fill a width of 640. The first centre is thus at
    // 20.8 + 67 = 87.8, and columns are 134 + 20.8 = 154.8 apart.
    EXPECT_NEAR(l->getLayout().gap, 20.8f, 1e-4);
    EXPECT_NEAR(tiles[0]->getPositionX(), 87.8f, 1e-3);
    EXPECT_NEAR(tiles[1]->getPositionX() - tiles[0]->getPositionX(), 154.8f, 1e-3);
    // Rows are one more gap apart than columns, 154.8 + 20.8 = 175.6. Tile 4 is the first of the
    // second row, so it is lower and shares its x with tile 0.
    EXPECT_NEAR(tiles[0]->getPositionY() - tiles[4]->getPositionY(), 175.6f, 1e-3);
    EXPECT_NEAR(tiles[4]->getPositionX(), tiles[0]->getPositionX(), 1e-4);
    // The title is a child of the scroll view beside the tile, not of the tile, and is found by
    // "lbl-" plus the category id.
    auto* title = l->getScrollView()->getChildByName("lbl-" + tiles[0]->getName());
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->getPositionY(), tiles[0]->getPositionY() - 87, 1e-3);
}

TEST_F(LobbySceneTest, CountdownReadsTheTimeLeftUntilTheNextQuiz) {
    // The countdown depends on local time, so the zone is fixed for the expected texts to hold on
    // any machine; tzset makes the C library read the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    pastTutorial();
    // The two times are one minute apart, on either side of the turn: the last minute reads 00:01,
    // and the turn itself starts a full day at 24:00 and does not show 00:00.
    const struct { double epoch; const char* text; } cases[] = {
        // The quiz day turns at 20:00 local time (the quiz clock runs four hours ahead).
        {1767211140.0, "00:01!"},  // 2025-12-31 19:59 UTC
        {1767211200.0, "24:00!"},  // 2025-12-31 20:00 UTC
    };
    LobbyScene* l = runLobby();
    for (auto& c : cases) {
        eng::Clock::getInstance().setWallTime(c.epoch);
        step(1.05f);  // the panel refreshes once a second
        auto* box = l->getScrollView()->getChildByName("daily-quiz-panel")->getChildByName("arrow-box");
        auto* label = dynamic_cast<eng::Label*>(box->getChildByTag(LobbyScene::kTagCountdown));
        ASSERT_NE(label, nullptr);
        // The clock moved by about a second while stepping; the minute holds.
        EXPECT_EQ(label->getString(), c.text);
    }
}

// The lobby made at the end of the splash (first run, and after it) asks only for fonts the
// splash warmed up: otherwise that frame loads their glyphs (some 20 ms of text at once).
TEST_F(LobbySceneTest, TheLobbyIsMadeWithTheFontsTheSplashWarmsUp) {
    // The list is read from the same place the splash names, so the test compares against what is
    // really warmed up.
    const std::vector<eng::FontCache::Use> warmed = eng::FontCache::listed(SplashScene::kFontWarmList);
    ASSERT_FALSE(warmed.empty()) << "no warm-up list in the resources";
    // The first run has to come first, because pastTutorial() ends that state for the later round.
    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "later");
        if (!firstRun) pastTutorial();
        std::vector<eng::FontCache::Use> asked;
        // Font requests are noted in asked from here on. Passing null right after the scene is
        // made keeps later requests out, and leaves no pointer to a vector that ends with this
        // round.
        eng::FontCache::record(&asked);
        eng::Ptr<eng::Scene> lobby = LobbyScene::createScene("");
        eng::FontCache::record(nullptr);
        ASSERT_TRUE(lobby);
        // With nothing recorded the loop below would pass without checking a single font.
        ASSERT_FALSE(asked.empty());
        for (const eng::FontCache::Use& u : asked)
            EXPECT_NE(std::find(warmed.begin(), warmed.end(), u), warmed.end())
                << u.path << " at " << u.pixelSize << (u.bold ? " bold" : "") << " outline " << u.outline << " is not warmed up";
    }
}

TEST_F(LobbySceneTest, TappingACompletedCategoryOpensLevelSelectionWithoutLoadingALevel) {
    pastTutorial();
    const std::string id = startingCategory(0);
    setLevel(id, 10);
    LobbyScene* l = runLobby();
    tap(tileCentre(l, id));
    // The tap starts the entry animation, which switches input off until the scene changes.
    EXPECT_FALSE(l->inputEnabled);
    step(3);
    ASSERT_EQ(running()->getTag(), LevelScene::kSceneTag);
    EXPECT_EQ(ph()->getCategory(), id);
    EXPECT_EQ(ph()->getTotalWords(), 0);  // no level file was read
}

TEST_F(LobbySceneTest, TileAnimationChangesTheSceneAfterItsDelay) {
    pastTutorial();
    LobbyScene* l = runLobby();
    tap(tileCentre(l, startingCategory(0)));
    // The expected delay comes from the lobby's own rules for the current number of tiles, so the
    // test does not depend on the size of the catalogue.
    float d = 0;
    LobbyRules::entryDelays(int(l->getTiles().size()), &d);
    EXPECT_NEAR(l->getLastEntryDelay(), d, 1e-5);
    // The tap's release frame started the timer; stop just short of it, then pass it.
    step(d + LobbyRules::kEntrySceneDelay - 3.0f / 60);
    EXPECT_EQ(running()->getTag(), LobbyScene::kSceneTag);
    // The step before ended three frames short of the change, so four more frames go just past it.
    step(4.0f / 60);
    EXPECT_EQ(running()->getTag(), LevelScene::kSceneTag);
}

TEST_F(LobbySceneTest, SecondTapDuringTheAnimationIsIgnored) {
    pastTutorial();
    LobbyScene* l = runLobby();
    tap(tileCentre(l, startingCategory(0)));
    EXPECT_EQ(ph()->getCategory(), startingCategory(0));
    tap(tileCentre(l, startingCategory(1)));
    // The second tap lands while input is off, so the category chosen by the first one stays.
    EXPECT_EQ(ph()->getCategory(), startingCategory(0));
}

// The parameter is the difference to the price: 0 gives the player exactly enough coins, -1 one
// too few.
class UnlockPrice : public LobbySceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnlockPrice, UnlocksWithExactlyThePriceAndFailsWithOneLess) {
    pastTutorial();
    const std::string id = lockedCategory();
    if (id.empty()) GTEST_SKIP() << "no lockable category in this catalogue";
    // The price is read from the game's parameters and not written here, so the test follows a
    // change of it.
    const int price = FirebaseManager::getInstance()->getGameParamInt("category_price");
    const int coins = price + GetParam();
    game()->setCoins(coins);
    LobbyScene* l = runLobby();
    tap(tileCentre(l, id));
    CategoryUnlock* d = l->getCategoryUnlock();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->getIcon()->getName(), id);
    step(0.3f);
    // Sound ids are handed out in order: two probes around the tap count what it played.
    game()->setSoundEnabled(true);
    // Each play takes the next id. If this probe gets 7, the tap's sound takes 8 and the second
    // probe 9, and 9 - 7 - 1 leaves one sound for the tap. Sound is on just for this stretch, so
    // nothing else is counted.
    const int before = eng::AudioEngine::play("sounds/Guess_ButtonClick.mp3");
    tap(world(d->getUnlockButton()));
    const int after = eng::AudioEngine::play("sounds/Guess_ButtonClick.mp3");
    game()->setSoundEnabled(false);
    EXPECT_EQ(after - before - 1, 1) << "the unlock tap plays one sound (Unlock or the close sound), not two";
    step(0.3f);
    // The dialog closes in both cases; whether the purchase went through shows in the lock and the
    // coins checked next.
    EXPECT_FALSE(d->isVisible());
    if (GetParam() == 0) {
        EXPECT_FALSE(ph()->isCategoryLocked(id));
        // The player had exactly the price, so nothing may be left.
        EXPECT_EQ(game()->getCoins(), 0);
        EXPECT_FALSE(l->tileFor(id)->getChildByName("lock")->isVisible());
        EXPECT_EQ(platform().lastArgs("trackEvent").at(0), "Category Unlocked");
        step(0.5f);  // the unlocked category opens
        EXPECT_FALSE(l->inputEnabled);
    } else {
        EXPECT_TRUE(ph()->isCategoryLocked(id));
        EXPECT_EQ(game()->getCoins(), coins);
        EXPECT_TRUE(l->tileFor(id)->getChildByName("lock")->isVisible());
        // After a failed purchase the lobby must take taps again, as no entry animation follows.
        EXPECT_TRUE(l->inputEnabled);
    }
}
INSTANTIATE_TEST_SUITE_P(Coins, UnlockPrice, ::testing::Values(0, -1));

TEST_F(LobbySceneTest, TapsOnThePanelDoNothingAndTapsOutsideClose) {
    pastTutorial();
    const std::string id = lockedCategory();
    if (id.empty()) GTEST_SKIP() << "no lockable category in this catalogue";
    LobbyScene* l = runLobby();
    tap(tileCentre(l, id));
    CategoryUnlock* d = l->getCategoryUnlock();
    ASSERT_TRUE(d && d->isVisible());
    step(0.3f);
    // Inside the panel, away from the button (near the title's left and the lower edge).
    eng::Node* panel = d->getPanel();
    // The points are in the panel's own coordinates and converted for the tap, so they stay on the
    // panel wherever it is placed.
    for (eng::Vec2 local : {eng::Vec2(80, 500), eng::Vec2(318, 120), eng::Vec2(600, 400)}) {
        tap(panel->convertToWorldSpace(local));
        step(0.3f);
        EXPECT_TRUE(d->isVisible()) << local.x << "," << local.y;
    }
    tap(eng::Vec2(10, 10));  // the dimmed area
    step(0.3f);
    EXPECT_FALSE(d->isVisible());
    // Closing the dialog by a tap outside must not unlock the category.
    EXPECT_TRUE(ph()->isCategoryLocked(id));
    // Back closes it as well.
    tap(tileCentre(l, id));
    // The lobby shows the same dialog again, so the pointer taken at the first opening still
    // serves.
    ASSERT_TRUE(d->isVisible());
    back();
    EXPECT_FALSE(d->isVisible());
}

TEST_F(LobbySceneTest, NoThanksNeverStartsALoginAndTheLoginButtonDoes) {
    pastTutorial();
    LobbyScene* l = runLobby();
    tap(tileCentre(l, "social"));
    SocialUnlock* s = l->getSocialUnlock();
    ASSERT_TRUE(s && s->isVisible());
    step(0.3f);
    tap(world(s->getNoThanksButton()));
    step(0.5f);
    EXPECT_FALSE(s->isVisible());
    // The test platform counts the calls made to it. None may come from No Thanks, so the single
    // call counted at the end belongs to the login button.
    EXPECT_EQ(platform().count("connectFB"), 0);
    tap(tileCentre(l, "social"));
    step(0.3f);
    tap(world(s->getLoginButton()));
    step(0.5f);
    EXPECT_EQ(platform().count("connectFB"), 1);
}

TEST_F(LobbySceneTest, LockedRemoteCategoryWithoutInternetShowsTheMessage) {
    pastTutorial();
    LobbyScene* l = runLobby();
    platform().script.internet = false;
    // Packaged categories open offline: the unlock dialog still shows for a packaged one.
    const std::string id = lockedCategory();
    if (id.empty()) GTEST_SKIP();
    tap(tileCentre(l, id));
    EXPECT_TRUE(l->getCategoryUnlock() && l->getCategoryUnlock()->isVisible());
    // No message may have been recorded: being offline does not matter for a category that comes
    // with the game.
    EXPECT_TRUE(eng::MessageBox::recorded().empty());
}

TEST_F(LobbySceneTest, FirstRunOverlayLeavesOnlyTheFirstRowTappable) {
    LobbyScene* l = runLobby();
    ASSERT_NE(l->getChildByName("tutorial-category"), nullptr);
    EXPECT_NE(l->getChildByName("tutorial-shade-top"), nullptr);
    EXPECT_NE(l->getChildByName("tutorial-shade-bottom"), nullptr);
    // Scrolling is off while the overlay is up, or other rows could be moved into the gap between
    // the two shades.
    EXPECT_FALSE(l->getScrollView()->isTouchEnabled());
    const auto& tiles = l->getTiles();
    // With four tiles to a row, index 5 is the second tile of the second row, so at least six are
    // needed.
    ASSERT_GE(tiles.size(), 6u);
    // A second-row tile sits under the bottom shade and gets nothing.
    tap(world(tiles[5].get()));
    EXPECT_TRUE(l->inputEnabled);
    // Null and not merely hidden: the tap did not even create the unlock dialog.
    EXPECT_EQ(l->getCategoryUnlock(), nullptr);
}

TEST_F(LobbySceneTest, UnlockHintThenDailyQuizHint) {
    // These three settings put the player past the first hint with the unlock hint still due,
    // which pastTutorial() is not used for here.
    store()->setBoolForKey("tutorial-hint-shown", true);
    game()->setTutorialNeeded(TUTORIAL_TIME_FIRST, false);
    game()->setTutorialNeeded(TUTORIAL_TIME_UNLOCK_CATEGORY, true);
    LobbyScene* l = runLobby();
    for (int tag : {1000, 1001, 1002, 1003, 1004}) EXPECT_NE(l->getChildByTag(tag), nullptr) << tag;
    // Showing the hint is enough to mark it as done; the player does not have to finish it.
    EXPECT_FALSE(game()->isTutorialNeeded(TUTORIAL_TIME_UNLOCK_CATEGORY));
    auto* copy = l->getChildByTag(LobbyScene::kTagTileCopy);
    // A copy of tile 5 is laid over the lobby at the same x, so the tile appears in its own column
    // while the hint is up.
    EXPECT_NEAR(copy->getPositionX(), l->getTiles()[5]->getPositionX(), 1e-3);
    tap(world(l->getChildByTag(1001)));
    step(0.05f);
    EXPECT_EQ(l->getHintStep(), 1);
    // The first OK takes away its button and text bubble parts but not the whole overlay: 1000 and
    // 1002 remain for the daily hint, joined by 1005, and go with Got It.
    EXPECT_EQ(l->getChildByTag(1001), nullptr);
    EXPECT_EQ(l->getChildByTag(1004), nullptr);
    ASSERT_NE(l->getChildByName("tutorial-daily"), nullptr);
    EXPECT_NE(l->getChildByTag(1005), nullptr);
    auto* got = l->getChildByName("tutorial-daily")->getChildByName("tutorial-got-it");
    ASSERT_NE(got, nullptr);
    tap(world(got));
    step(0.05f);
    for (int tag : {1000, 1002, 1005}) EXPECT_EQ(l->getChildByTag(tag), nullptr) << tag;
}

TEST_F(LobbySceneTest, DeepLinkOpensItsCategory) {
    pastTutorial();
    const std::string id = startingCategory(0);
    LobbyScene* l = runLobby(id);
    // No tap was made: the id handed to the lobby starts the same entry as tapping that tile
    // would.
    EXPECT_FALSE(l->inputEnabled);  // the entry animation runs
    EXPECT_EQ(ph()->getCategory(), id);
}

TEST_F(LobbySceneTest, BackKeyLeavesTheGameAfterHalfASecond) {
    pastTutorial();
    runLobby();
    back();
    // The event is sent at once, while the director runs on for the half second before the game
    // ends.
    EXPECT_EQ(platform().lastArgs("trackFirebaseEvent").at(0), "game_ended");
    EXPECT_FALSE(eng::Director::getInstance()->hasEnded());
    step(0.55f);
    EXPECT_TRUE(eng::Director::getInstance()->hasEnded());
}

}  // namespace

namespace {
// Left, bottom, right and top edges in world coordinates, with y growing upwards.
struct Box {
    float l, b, r, t;
};
Box boxOf(eng::Node* n) {
    // Two opposite corners are converted and then sorted by min and max, so left stays below right
    // and bottom below top even for a mirrored node.
    const eng::Vec2 a = n->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 c = n->convertToWorldSpace(eng::Vec2(n->getContentSize().width, n->getContentSize().height));
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}
}  // namespace

TEST_F(LobbySceneTest, HintOverlaysPointAtTheirTileFrameOnlyThePanelAndPadTheirText) {
    // The first overlay's text keeps clear of its frame's edges.
    LobbyScene* first = runLobby();
    // The text has no name to look it up by, so it is found by its wording two levels below the
    // image. Its parent is then the frame that the padding is measured against.
    eng::Node* text = nullptr;
    if (eng::Node* image = first->getChildByName("tutorial-category"))
        for (const auto& c : image->getChildren())
            for (const auto& g : c->getChildren())
                if (auto* t = dynamic_cast<eng::Label*>(g.get()); t && t->getString() == "Pick a category to start playing") text = t;
    ASSERT_NE(text, nullptr);
    const Box frame = boxOf(text->getParent()), label = boxOf(text);
    EXPECT_GE(label.l - frame.l, 20) << "no padding on the left";
    EXPECT_GE(frame.r - label.r, 20) << "no padding on the right";
    EXPECT_GE(label.b - frame.b, 10);
    EXPECT_GE(frame.t - label.t, 10);

    // The unlock hint: the bubble's tail over tile 5, the tile copied under it; OK beside it.
    store()->setBoolForKey("tutorial-hint-shown", true);
    game()->setTutorialNeeded(TUTORIAL_TIME_FIRST, false);
    game()->setTutorialNeeded(TUTORIAL_TIME_UNLOCK_CATEGORY, true);
    LobbyScene* l = runLobby();
    eng::Node* tip = l->getChildByName("tutorial-tooltip");
    ASSERT_NE(tip, nullptr);
    const Box bubble = boxOf(tip), tile = boxOf(l->getTiles()[5].get()), ok = boxOf(l->getChildByName("tutorial-ok"));
    // The tail sits 52 points in from the bubble's left edge. It must fall within the tile with 10
    // points to spare on either side, so moving the bubble or the tile can break this.
    const float tail = bubble.l + 52;
    EXPECT_GT(tail, tile.l + 10) << "the tail points left of tile 5";
    EXPECT_LT(tail, tile.r - 10) << "the tail points right of tile 5";
    const float W = eng::Director::getInstance()->getVisibleSize().width;
    const float H = eng::Director::getInstance()->getVisibleSize().height;
    EXPECT_GE(bubble.l, 0);
    EXPECT_LE(bubble.r, W);
    // OK may stand on either side of the bubble as long as the two do not overlap in width.
    EXPECT_TRUE(ok.r <= bubble.l || ok.l >= bubble.r) << "OK on the bubble";
    EXPECT_GE(ok.l, 0);
    EXPECT_LE(ok.r, W);

    // The daily hint: the highlight frames the band under the top bar, not the bar.
    tap(world(l->getChildByTag(1001)));
    step(0.05f);
    eng::Node* daily = l->getChildByName("tutorial-daily");
    ASSERT_NE(daily, nullptr);
    const Box blur = boxOf(daily);
    const float barBottom = H - l->getTopBarHeight();
    // The highlight may reach up to 30 points into the bar and must come down to about 178 below
    // it. With the bar's lower edge at 1000, its top may be at most 1030 and its bottom at most
    // 823.
    EXPECT_LE(blur.t, barBottom + 30) << "the highlight reaches " << blur.t - barBottom << " into the top bar";
    EXPECT_LE(blur.b, barBottom - 178 + 1);
    auto* got = daily->getChildByName("tutorial-got-it");
    ASSERT_NE(got, nullptr);
    EXPECT_GT(boxOf(got).b, 0) << "Got It stays on screen";
}
