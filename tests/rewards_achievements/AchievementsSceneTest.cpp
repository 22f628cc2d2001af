// AchievementsSceneTest.cpp: the achievements scene and the popup on the built art: the filter,
// progress under locked icons, the detail panel and Claim, the popup's payment and chain, and
// the pixels of locked and unlocked icons and of the panel.
#include <gtest/gtest.h>

#include "app/SceneHooks.h"
#include "platform/PlatformBridge.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/ui/Button.h"
#include "engine/nodes/Label.h"
#include "app/MpbLabel.h"
#include "rewards/AchievementPopup.h"
#include "rewards/AchievementsScene.h"
#include "tests/rewards_achievements/AchievementsFixture.h"

using Ids = std::vector<std::string>;

class AchievementsSceneTest : public AchievementsTest {
protected:
    void SetUp() override {
        AchievementsTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(loadGameSheets());
    }

    AchievementsScene* run() {
        auto scene = AchievementsScene::createScene();
        if (!scene) return nullptr;
        auto* d = eng::Director::getInstance();
        if (d->getRunningScene()) d->replaceScene(scene.get()); else d->runWithScene(scene.get());
        step(0.1f);
        return layer<AchievementsScene>();
    }
    template <class T>
    static T* layer() {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s ? dynamic_cast<T*>(s->getChildByTag(333)) : nullptr;
    }
    static void tap(eng::Vec2 p) {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        d->touchBegan(1, p);
        step();
        d->touchEnded(1, p);
        step();
    }
    static eng::Vec2 centre(eng::Node* n) {
        return n->convertToWorldSpace(eng::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    static eng::Node* named(eng::Node* n, const std::string& name) {
        if (!n) return nullptr;
        if (n->getName() == name) return n;
        for (const auto& c : n->getChildren())
            if (eng::Node* f = named(c.get(), name)) return f;
        return nullptr;
    }
    static eng::Node* find(const std::string& name) { return named(eng::Director::getInstance()->getRunningScene(), name); }
    static std::string text(eng::Node* n) {
        auto* l = dynamic_cast<eng::Label*>(n);
        return l ? l->getString() : "<none>";
    }
};

TEST_F(AchievementsSceneTest, OpensWithTrueProgressOnAFirstLaunch) {
    // No check ran in this process: the scene counts for itself.
    setInt("category_popculture_level", 4);
    setInt("spent-coins", 250);
    store()->setBoolForKey("in_game_achievement_solve_level_in_8_min", true);
    store()->flush();
    AchievementsScene* s = run();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene()->getTag(), 6);
    EXPECT_EQ(s->getTag(), 333);
    EXPECT_EQ(s->getListedIds(), book()->getAchievementIds());
    EXPECT_EQ(text(find("progress-solve_10_levels")), "4/10");
    EXPECT_EQ(text(find("progress-spend_1000_coins")), "250/1000");
    EXPECT_EQ(find("progress-solve_level_in_8_min"), nullptr);  // unlocked: no count
    EXPECT_EQ(find("progress-solve_level_in_4_min"), nullptr);  // not counted
    EXPECT_EQ(text(find("percent")), "3%");
    // Locked icons show a faint copy, unlocked ones a full one.
    EXPECT_EQ(s->getIcon("solve_level_in_8_min")->getChildByName("icon-image")->getOpacity(), 255);
    EXPECT_EQ(s->getIcon("solve_10_levels")->getChildByName("icon-image")->getOpacity(), 64);
    // Four to a row, the gap a fifth of what the icons leave.
    const eng::Vec2 a = centre(s->getIcon("solve_10_levels")), b = centre(s->getIcon("solve_20_levels")),
                    e = centre(s->getIcon("solve_150_levels"));
    EXPECT_NEAR(b.x - a.x, 152, 0.5);
    EXPECT_NEAR(a.y - e.y, 152, 0.5);
    EXPECT_NEAR(a.x, 92, 0.5);
}

TEST_F(AchievementsSceneTest, FilterListsOnlyCompletedAndBack) {
    for (const char* id : {"solve_10_levels", "share_fb"}) {
        if (std::string(id) == "share_fb") game()->setFBShareSuccess();
        else store()->setBoolForKey(std::string("in_game_achievement_") + id, true);
    }
    store()->flush();
    AchievementsScene* s = run();
    ASSERT_NE(s, nullptr);
    tap(centre(find("label-completed")));
    EXPECT_EQ(s->getVisibility(), AchievementsScene::SHOW_COMPLETED);
    EXPECT_EQ(s->getListedIds(), (Ids{"solve_10_levels", "share_fb"}));
    EXPECT_EQ(dynamic_cast<eng::ImageView*>(find("radio-completed"))->getTextureFile(), "notify-checked.png");
    EXPECT_EQ(dynamic_cast<eng::ImageView*>(find("radio-all"))->getTextureFile(), "notify-unchecked.png");
    EXPECT_EQ(s->getIcon("solve_20_levels"), nullptr);
    // Fewer rows than the view: the content still starts at the top.
    EXPECT_NEAR(centre(s->getIcon("solve_10_levels")).y, centre(find("radio-all")).y - 55 - 92, 1);
    tap(centre(find("radio-all")));
    EXPECT_EQ(s->getVisibility(), AchievementsScene::SHOW_ALL);
    EXPECT_EQ(s->getListedIds().size(), 28u);
}

TEST_F(AchievementsSceneTest, DetailPanelOpensUnderItsRowAndCloses) {
    AchievementsScene* s = run();
    ASSERT_NE(s, nullptr);
    eng::Node* row1 = find("row-1");
    eng::Node* row0 = find("row-0");
    const float y1 = row1->getPositionY();
    tap(centre(s->getIcon("solve_20_levels")));
    EXPECT_EQ(s->getOpenId(), "solve_20_levels");
    step(0.3f);
    ASSERT_NE(s->getDetailPanel(), nullptr);
    EXPECT_EQ(text(named(s->getDetailPanel(), "name")), book()->getStringValue("solve_20_levels", "name", false));
    EXPECT_EQ(text(named(s->getDetailPanel(), "reward")), std::to_string(book()->getIntValue("solve_20_levels", "reward")));
    EXPECT_NE(named(row0, "icon-stroke"), nullptr);
    EXPECT_NEAR(row1->getPositionY(), y1 - 182, 0.01);
    EXPECT_EQ(row0->getPositionY(), 0);
    // The panel lies under the first row, above the moved second row.
    const eng::Rect p = s->getDetailPanel()->getBoundingBox();
    const float iconBottom = centre(s->getIcon("solve_20_levels")).y - 60;
    const float panelTop = s->getDetailPanel()->convertToWorldSpace(eng::Vec2(0, p.size.height)).y;
    EXPECT_LT(panelTop, iconBottom);
    EXPECT_GT(s->getDetailPanel()->convertToWorldSpace(eng::Vec2(0, -13)).y, centre(s->getIcon("solve_150_levels")).y + 60);
    EXPECT_EQ(named(s->getDetailPanel(), "solve_20_levels"), nullptr);  // no Claim here

    // Another row's icon moves the panel there; the same icon again closes it.
    tap(centre(s->getIcon("unlock_5_categories")));
    step(0.3f);
    EXPECT_EQ(s->getOpenId(), "unlock_5_categories");
    EXPECT_NEAR(row1->getPositionY(), 0, 0.01);
    EXPECT_NEAR(find("row-2")->getPositionY(), -182, 0.01);
    EXPECT_EQ(named(row0, "icon-stroke"), nullptr);
    tap(centre(s->getIcon("unlock_5_categories")));
    step(0.3f);
    EXPECT_EQ(s->getOpenId(), "");
    EXPECT_EQ(s->getDetailPanel(), nullptr);
    EXPECT_NEAR(find("row-2")->getPositionY(), 0, 0.01);
}

// Claim only where it does something: the follow and like pages of locked achievements.
TEST_F(AchievementsSceneTest, ClaimOnlyWhereItHasAnAction) {
    AchievementsScene* s = run();
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* id;
        bool claim;
        const char* call;
    } cases[] = {{"follow_twitter", true, "followTwitter"}, {"like_fb", true, "likeFB"}, {"tweet", false, ""}, {"share_fb", false, ""}};
    for (const Case& c : cases) {
        eng::ScrollView* v = s->getScrollView();
        v->jumpToBottom();
        step(0.1f);
        tap(centre(s->getIcon(c.id)));
        step(0.7f);
        ASSERT_EQ(s->getOpenId(), c.id);
        eng::Node* claim = named(s->getDetailPanel(), c.id);
        EXPECT_EQ(claim != nullptr, c.claim) << c.id;
        if (!claim) continue;
        EXPECT_EQ(claim->getTag(), AchievementsScene::kClaimTag);
        platform().clear();
        tap(centre(claim));
        EXPECT_EQ(platform().count(c.call), 1) << c.id;
        EXPECT_EQ(book()->getPendingIds(), Ids{}) << "unlocked only when the platform reports it";
    }
    // Once unlocked the button is gone.
    store()->setBoolForKey("in_game_achievement_like_fb", true);
    store()->flush();
    s = run();
    s->getScrollView()->jumpToBottom();
    step(0.1f);
    tap(centre(s->getIcon("like_fb")));
    step(0.7f);
    EXPECT_EQ(named(s->getDetailPanel(), "like_fb"), nullptr);
}

// The platform reports the follow while the scene is open: the popup announces it over the
// scene, and once it closes the icon, the percentage and the Claim button show the unlock.
TEST_F(AchievementsSceneTest, AReportedUnlockShowsWhenItsPopupCloses) {
    AchievementsScene* s = run();
    ASSERT_NE(s, nullptr);
    s->getScrollView()->jumpToBottom();
    step(0.1f);
    tap(centre(s->getIcon("follow_twitter")));
    step(0.7f);
    ASSERT_NE(named(s->getDetailPanel(), "follow_twitter"), nullptr);
    handleAchievementUnlocked("follow_twitter");
    step(0.1f);
    ASSERT_TRUE(s->getAchievementPopup() && s->getAchievementPopup()->isVisible());
    step(1.0f);
    EXPECT_EQ(s->getOpenId(), "follow_twitter");  // nothing moves under the popup
    tap(eng::Vec2(320, 1000));
    step(1.0f);
    EXPECT_EQ(text(find("percent")), "3%");
    // Rebuilt where the player was, at the bottom of the list.
    EXPECT_NEAR(s->getScrollView()->getScrollOffset().y, s->getScrollView()->getMaxScrollOffset().y, 1);
    EXPECT_EQ(s->getIcon("follow_twitter")->getChildByName("icon-image")->getOpacity(), 255);
    EXPECT_EQ(find("progress-follow_twitter"), nullptr);
    s->getScrollView()->jumpToBottom();
    step(0.1f);
    tap(centre(s->getIcon("follow_twitter")));
    step(0.7f);
    ASSERT_EQ(s->getOpenId(), "follow_twitter");
    EXPECT_EQ(named(s->getDetailPanel(), "follow_twitter"), nullptr);
}

TEST_F(AchievementsSceneTest, BackKeyAndCloseLeaveForTheLobby) {
    run();
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    d->keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
    step();
    d->keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
    step(0.2f);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene()->getTag(), 1);
    EXPECT_EQ(game()->getPrevScene(), 6);
    // Through the side menu's hook, then the close button with its spin.
    SceneHooks::get().requestAchievements();
    step(0.1f);
    ASSERT_NE(layer<AchievementsScene>(), nullptr);
    tap(centre(find("x-button")));
    step(0.5f);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene()->getTag(), 1);
}

// Two pending ids: the first popup pays at once, its coins count up into the counter, closing
// it shows the second, and nothing is paid twice.
TEST_F(AchievementsSceneTest, PopupPaysOnceAndChainsThePending) {
    game()->setCoins(100);
    book()->setUnlocked("solve_level_in_8_min", false);
    book()->setUnlocked("solve_level_in_4_min", false);
    const int r1 = book()->getIntValue("solve_level_in_8_min", "reward");
    const int r2 = book()->getIntValue("solve_level_in_4_min", "reward");
    AchievementsScene* s = run();
    ASSERT_NE(s, nullptr);
    AchievementPopup* p = s->getAchievementPopup();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->getAchievementId(), "solve_level_in_8_min");
    EXPECT_EQ(game()->getCoins(), 100 + r1);  // paid before anything moves
    EXPECT_FALSE(store()->hasPendingWrites());
    EXPECT_EQ(book()->getPendingIds(), (Ids{"solve_level_in_4_min"}));
    EXPECT_EQ(text(named(p, "reward")), std::to_string(r1));
    EXPECT_NE(named(p, "anim-icon"), nullptr);
    EXPECT_EQ(tracked("unlock_achievement", "trackFirebaseEvent"), 1);
    EXPECT_NE(firebasePayload("unlock_achievement").find("solve_level_in_8_min"), std::string::npos);
    // The panel rises to 260 above the bottom, then seven coins fly.
    step(0.9f);
    eng::Sprite* panel = p->getPanel();
    EXPECT_NEAR(panel->getPositionY(), 260 + panel->getContentSize().height / 2, 0.5);
    EXPECT_EQ(p->getDim()->getOpacity(), 170);
    step(3.0f);
    EXPECT_EQ(p->getShownCoins(), 100 + r1);
    EXPECT_EQ(text(s->getCoinLabel()), MpbGame::getPriceGrouped(100 + r1));
    for (int tag = 0; tag < 7; ++tag) EXPECT_EQ(panel->getChildByTag(tag), nullptr);

    // A tap on the banner keeps it; one outside closes it, and the next one follows.
    tap(centre(panel));
    EXPECT_TRUE(p->isVisible());
    tap(eng::Vec2(320, 1000));
    EXPECT_FALSE(p->isVisible());
    step(0.6f);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->getAchievementId(), "solve_level_in_4_min");
    EXPECT_EQ(game()->getCoins(), 100 + r1 + r2);
    // Closing mid-flight: the coins vanish, the balance is already right.
    step(1.0f);
    tap(centre(p->getCloseArea()));
    EXPECT_FALSE(p->isVisible());
    step(1.0f);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(game()->getCoins(), 100 + r1 + r2);
    EXPECT_EQ(text(s->getCoinLabel()), MpbGame::getPriceGrouped(100 + r1 + r2));
    EXPECT_TRUE(book()->getPendingIds().empty());
    relaunch();
    EXPECT_TRUE(book()->getPendingIds().empty());
    EXPECT_EQ(game()->getCoins(), 100 + r1 + r2);
}

// Pixels: an unlocked icon is drawn at full strength, a locked one faint, the open panel in its
// colour with the Claim button's green.
TEST_F(AchievementsSceneTest, IconsAndPanelArePaintedOnScreen) {
    auto r = eng::OffscreenRenderer::create(640, 1136);
    ASSERT_TRUE(r);
    eng::Director::getInstance()->setRenderer(r.get());
    store()->setBoolForKey("in_game_achievement_solve_10_levels", true);
    store()->flush();
    AchievementsScene* s = run();
    ASSERT_NE(s, nullptr);
    step(0.1f);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(r->readPixels(px, w, h));
    // The brightest pixel inside an icon's square (design units equal pixels at this size).
    auto brightest = [&](eng::Vec2 c, float half) {
        int best = 0;
        for (int y = int(c.y - half); y < int(c.y + half); ++y)
            for (int x = int(c.x - half); x < int(c.x + half); ++x) {
                const uint32_t v = px[size_t(h - 1 - y) * size_t(w) + size_t(x)];
                best = std::max(best, int((v >> 16) & 255) + int((v >> 8) & 255) + int(v & 255));
            }
        return best;
    };
    const int unlocked = brightest(centre(s->getIcon("solve_10_levels")), 50);
    const int locked = brightest(centre(s->getIcon("solve_20_levels")), 50);
    EXPECT_GT(unlocked, 600);
    EXPECT_LT(locked, unlocked - 200);

    s->getScrollView()->jumpToBottom();
    step(0.1f);
    tap(centre(s->getIcon("follow_twitter")));
    step(0.8f);
    ASSERT_NE(s->getDetailPanel(), nullptr);
    ASSERT_TRUE(r->readPixels(px, w, h));
    auto at = [&](eng::Vec2 p) { return px[size_t(h - 1 - int(p.y)) * size_t(w) + size_t(int(p.x))] & 0xffffffu; };
    eng::Node* panel = s->getDetailPanel();
    EXPECT_EQ(at(panel->convertToWorldSpace(eng::Vec2(10, 10))), 0x1a4463u);  // (26, 68, 99)
    eng::Node* claim = named(panel, "follow_twitter");
    ASSERT_NE(claim, nullptr);
    // Inside the button away from its title: the tint's green dominates.
    const uint32_t g = at(claim->convertToWorldSpace(eng::Vec2(12, claim->getContentSize().height / 2)));
    EXPECT_GT(int((g >> 8) & 255), int((g >> 16) & 255));
    EXPECT_GT(int((g >> 8) & 255), int(g & 255));
    eng::Director::getInstance()->setRenderer(nullptr);
}
