// SceneBaseTest.cpp: the scene base's back-key dispatch, touch targets, coin label, banner
// strip and dialog triggers; the modal dialog form; MpbLabel's bitmap sizes.
#include <thread>

#include "AppStartFixture.h"
#include "app/GameEvents.h"
#include "app/MpbLabel.h"
#include "app/TvrLayer.h"
#include "engine/core/EventDispatcher.h"
#include "privacy/Support.h"
#include "rewards/Rate.h"

namespace {

// Runs a minimal scene on the shared scene base and drives it with keys, touches and posted
// events. The probe only counts back presses and records touched nodes, so a count that stays at 0
// shows that the base, a dialog or the menu took the input or refused it. Tests start with
// run(tag), since the tag decides which flags open the input, and then use back() and touch(),
// which step the director so that the effects can be read.
class ProbeScene : public TvrLayer {
public:
    static eng::Ptr<ProbeScene> create() {
        eng::Ptr<ProbeScene> p(new ProbeScene());
        // The new object is held by the pointer before init runs, so a failed init releases it and
        // gives null.
        return p->init() ? p : nullptr;
    }
    void onEnter() override {
        TvrLayer::onEnter();
        button = eng::Sprite::createWithSpriteFrameName("x-button-0.png");
        button->setPosition(eng::Vec2(100, 300));
        addChild(button, 10);
        // As close button the sprite swaps to its pressed frame while held; addTouch is what makes
        // a completed tap arrive in onTouch.
        setCloseButton(button);
        addTouch(button);
    }
    void onBackButtonPressed() override { ++backPresses; }
    void onTouch(eng::Node* n) override { touched.push_back(n); }

    int backPresses = 0;
    // Plain pointers that own nothing; they are meant for counting and for comparing with button.
    std::vector<eng::Node*> touched;
    eng::Ptr<eng::Sprite> button;
};

class SceneBaseTest : public AppStartTest {
protected:
    void SetUp() override {
        AppStartTest::SetUp();
        // Sprites are made by frame name, so the sheets must be loaded before a scene enters.
        ASSERT_TRUE(loadGameSheets());
    }
    // The returned pointer does not own the layer: it is good only while the scene is alive, and a
    // test that replaces the scene must hold its own reference.
    ProbeScene* run(int sceneTag) {
        eng::Ptr<ProbeScene> layer = ProbeScene::create();
        eng::Director::getInstance()->runWithScene(makeTaggedScene(layer, sceneTag));
        step();
        return layer.get();
    }
    static void back() {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        d->keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
        d->keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
        step();
    }
    // Giving the same point twice makes a tap; a distant second point makes a drag that ends
    // elsewhere.
    static void touch(eng::Vec2 from, eng::Vec2 to) {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        d->touchBegan(1, from);
        step();
        d->touchMoved(1, to);
        d->touchEnded(1, to);
        step();
    }
};

}  // namespace

// Scene 4 accepts input when either play flag is set and ignores the last argument. Scene 1 does
// the reverse: both play flags together do not help when the last argument is false.
TEST(SceneBaseRules, InputAcceptance) {
    // The grid scene listens to its play flags only.
    EXPECT_FALSE(tvrAcceptsInput(4, false, false, true));
    EXPECT_TRUE(tvrAcceptsInput(4, true, false, false));
    EXPECT_TRUE(tvrAcceptsInput(4, false, true, false));
    EXPECT_TRUE(tvrAcceptsInput(1, false, false, true));
    EXPECT_FALSE(tvrAcceptsInput(1, true, true, false));
}

TEST_F(SceneBaseTest, CoinBarLayout) {
    ProbeScene* s = run(1);
    EXPECT_FLOAT_EQ(s->getTopBarHeight(), 100);
    eng::Node* band = s->getChildByName("coin-bar-bg");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->getLocalZOrder(), 1004);
    // The 1136 high frame less the bar height of 100.
    EXPECT_FLOAT_EQ(band->getPositionY(), 1036);
    EXPECT_EQ(band->getColor(), (eng::Color3B{37, 143, 217}));
    eng::Sprite* bar = s->getCoinBar();
    EXPECT_EQ(bar->getName(), "btn-coin");
    EXPECT_EQ(bar->getLocalZOrder(), 1006);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 1136 - 100 * 0.5f);
    eng::Node* coin = s->getChildByName("anim-coin");
    ASSERT_NE(coin, nullptr);
    // Compares left edges, centre less half the width: the coin animation must start flush with
    // the bar.
    EXPECT_FLOAT_EQ(coin->getPositionX() - coin->getContentSize().width * 0.5f,
                    bar->getPositionX() - bar->getContentSize().width * 0.5f);
    EXPECT_EQ(s->getCoinLabel()->getString(), MpbGame::getInstance()->getCoinsGrouped());
    EXPECT_EQ(s->getSlideMenu()->getLocalZOrder(), 1006);
}

TEST_F(SceneBaseTest, GridSceneBackKeyFollowsPlayFlagsNotInputEnabled) {
    ProbeScene* s = run(4);
    MpbGame* g = MpbGame::getInstance();
    // Input is enabled on purpose: the first press must still be ignored because both play flags
    // are off.
    s->inputEnabled = true;
    g->setGridPlay(false);
    g->setGamePlay(false);
    back();
    EXPECT_EQ(s->backPresses, 0);
    g->setGridPlay(true);
    back();
    EXPECT_EQ(s->backPresses, 1);
    g->setGridPlay(false);
}

TEST_F(SceneBaseTest, OtherScenesFollowInputEnabled) {
    ProbeScene* s = run(3);
    // inputEnabled has not been set yet, so this also fixes that a new scene starts with input
    // off.
    back();
    EXPECT_EQ(s->backPresses, 0);
    s->inputEnabled = true;
    back();
    EXPECT_EQ(s->backPresses, 1);
}

// The rate dialog goes first and the support dialog second, one for each press. The scene's own
// handler runs only on the third press, when no dialog is left.
TEST_F(SceneBaseTest, TwoVisibleDialogsHideOnePerPress) {
    ProbeScene* s = run(1);
    s->inputEnabled = true;
    s->showSupportDialog(false);
    s->showRateDialog(true);
    ASSERT_TRUE(s->getRate()->isVisible());
    ASSERT_TRUE(s->getSupport()->isVisible());
    EXPECT_EQ(s->getRate()->getLocalZOrder(), 1006);
    back();
    EXPECT_FALSE(s->getRate()->isVisible());
    EXPECT_TRUE(s->getSupport()->isVisible());
    back();
    EXPECT_FALSE(s->getSupport()->isVisible());
    EXPECT_EQ(s->backPresses, 0);
    back();
    EXPECT_EQ(s->backPresses, 1);
}

TEST_F(SceneBaseTest, OpenSideMenuTakesTheBackKey) {
    ProbeScene* s = run(1);
    s->inputEnabled = true;
    s->getSlideMenu()->showSlideMenu(false);
    // Time for the menu to slide in before it is checked.
    step(0.8f);
    ASSERT_TRUE(s->getSlideMenu()->isVisible());
    back();
    EXPECT_EQ(s->backPresses, 0);
    // The menu has to slide out before it counts as hidden; only then does the next press reach
    // the scene.
    step(0.3f);
    EXPECT_FALSE(s->getSlideMenu()->isVisible());
    back();
    EXPECT_EQ(s->backPresses, 1);
}

TEST_F(SceneBaseTest, TouchEndingOutsideRestoresCloseButtonAndTriggersNothing) {
    ProbeScene* s = run(1);
    s->inputEnabled = true;
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    d->touchBegan(1, eng::Vec2(100, 300));
    step();
    EXPECT_EQ(s->button->getFrameName(), "x-button-1.png");
    // Letting go away from the button cancels the tap: the normal frame returns and onTouch is not
    // called.
    d->touchMoved(1, eng::Vec2(400, 600));
    d->touchEnded(1, eng::Vec2(400, 600));
    step();
    EXPECT_EQ(s->button->getFrameName(), "x-button-0.png");
    EXPECT_TRUE(s->touched.empty());
    // A small slip of one unit stays on the button and still counts as a tap.
    touch(eng::Vec2(100, 300), eng::Vec2(101, 301));
    ASSERT_EQ(s->touched.size(), 1u);
    EXPECT_EQ(s->touched[0], s->button.get());
}

// Input is off after run, so the button must not even show its pressed frame.
TEST_F(SceneBaseTest, TouchesIgnoredWhileInputDisabled) {
    ProbeScene* s = run(1);
    touch(eng::Vec2(100, 300), eng::Vec2(100, 300));
    EXPECT_TRUE(s->touched.empty());
    EXPECT_EQ(s->button->getFrameName(), "x-button-0.png");
}

TEST_F(SceneBaseTest, CoinLabelFollowsCoinsChanged) {
    ProbeScene* s = run(1);
    MpbGame::getInstance()->setCoins(12345);
    step();
    EXPECT_EQ(s->getCoinLabel()->getString(), MpbGame::getInstance()->getCoinsGrouped());
    // The comparison above would also pass if both strings were wrong in the same way. Grouped by
    // thousands, 12345 starts with 12 whatever the separator is.
    EXPECT_NE(s->getCoinLabel()->getString().find("12"), std::string::npos);
}

TEST_F(SceneBaseTest, ListenersLeaveWithTheScene) {
    ProbeScene* s = run(1);
    // Keeps the layer alive after its scene is replaced, so it can still be examined below.
    eng::Ptr<ProbeScene> keep(s);
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    step();
    ASSERT_FALSE(s->isRunning());
    char name[] = "dialog-rate";
    GameEvents::post(DIALOG_TRIGGER_NOTIFICATION, name);
    // The dialog is created when first asked for, so null shows that the event no longer reached
    // the layer.
    EXPECT_EQ(s->getRate(), nullptr);
}

TEST_F(SceneBaseTest, DialogTriggerByName) {
    ProbeScene* s = run(1);
    char rate[] = "dialog-rate";
    GameEvents::post(DIALOG_TRIGGER_NOTIFICATION, rate);
    ASSERT_NE(s->getRate(), nullptr);
    EXPECT_TRUE(s->getRate()->isVisible());
    char enjoy[] = "dialog-enjoy-coins";
    GameEvents::post(DIALOG_TRIGGER_NOTIFICATION, enjoy);
    ASSERT_NE(s->getEnjoyCoins(), nullptr);
    EXPECT_EQ(reinterpret_cast<eng::Node*>(s->getEnjoyCoins())->getLocalZOrder(), 1005);
    // The qualified call bypasses any override in the menu class and reads the node's own flag.
    EXPECT_FALSE(s->getSlideMenu()->eng::Node::isVisible());
    char unknown[] = "dialog-nothing";
    // A name that matches no dialog is ignored, and the trigger after it still works.
    GameEvents::post(DIALOG_TRIGGER_NOTIFICATION, unknown);
    char bonus[] = "dialog-bonus-coins";
    GameEvents::post(DIALOG_TRIGGER_NOTIFICATION, bonus);
    EXPECT_NE(s->getChildByName("BonusCoins"), nullptr);
    // The bonus display removes itself; two seconds are enough for it to finish.
    step(2.0f);
    EXPECT_EQ(s->getChildByName("BonusCoins"), nullptr);
}

TEST_F(SceneBaseTest, BannerStripFollowsRemoveAds) {
    ProbeScene* s = run(1);
    char show[] = "show-button", hide[] = "hide-button";
    MpbGame::getInstance()->setBannerAdSize(eng::Size(640, 100));
    step();
    eng::Node* strip = s->getChildByName("banner-space");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 1008);
    // 5 + 100 / 1136 * 1136 = 105: in this frame the banner's 100 keeps its size, and 5 is added.
    EXPECT_FLOAT_EQ(strip->getContentSize().height, 5 + 100.0f / 1136 * 1136);
    // The strip already exists here; asking for it again must not add a second one.
    GameEvents::post(REMOVE_ADS_NOTIFICATION, show);
    int strips = 0;
    for (auto& c : s->getChildren()) strips += c->getName() == "banner-space";
    EXPECT_EQ(strips, 1);
    GameEvents::post(REMOVE_ADS_NOTIFICATION, hide);
    EXPECT_EQ(s->getChildByName("banner-space"), nullptr);
}

TEST_F(SceneBaseTest, DialogShowHideAnimationAndTouchRules) {
    ProbeScene* s = run(1);
    s->showSupportDialog(true);
    Support* d = s->getSupport();
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->getDialogScale(), 1.0f);
    // Long enough for the opening to finish: the panel is at full scale and the dimming at 188.
    step(0.25f);
    EXPECT_FLOAT_EQ(d->getPanel()->getScale(), 1.0f);
    EXPECT_EQ(d->getDimLayer()->getOpacity(), 188);
    // The touch area is 576 wide in a 640 wide frame, which leaves a margin at the sides where a
    // tap counts as outside.
    EXPECT_FLOAT_EQ(d->getTouchCatcher()->getContentSize().width, 636 - 60);
    EXPECT_FLOAT_EQ(d->getCloseSprite()->getPositionX(), 636 - 85);
    // A tap on the panel keeps it open; a tap outside closes it.
    touch(eng::Vec2(320, 568), eng::Vec2(320, 568));
    EXPECT_TRUE(d->isVisible());
    touch(eng::Vec2(5, 5), eng::Vec2(5, 5));
    EXPECT_FALSE(d->isVisible());
    // The dialog already reports itself hidden; this step lets the panel finish shrinking and the
    // dimming fade to 0.
    step(0.15f);
    EXPECT_FLOAT_EQ(d->getPanel()->getScale(), 0.0f);
    EXPECT_EQ(d->getDimLayer()->getOpacity(), 0);
    // A hidden dialog lets touches through to the scene.
    s->inputEnabled = true;
    touch(eng::Vec2(100, 300), eng::Vec2(100, 300));
    EXPECT_EQ(s->touched.size(), 1u);
}

TEST_F(AppStartTest, BitmapLabelSizesInHD) {
    // Sets the scene up again in a larger frame, replacing the 640 x 1136 one from SetUp, because
    // the sizes below hold for HD.
    setUpFrame(1080, 1920);
    ASSERT_TRUE(MpbGame::getInstance()->getHD());
    auto l22 = MpbLabel::create("22", 22, MpbLabel::BMF);
    ASSERT_NE(l22, nullptr);
    // Size 22 is drawn as 24 from a font of size 48: 24 * 2.5 / 48 = 1.25. Size 23 below is drawn
    // as 25 from one of size 96, about 0.65, so the switch of font lies between the two.
    EXPECT_FLOAT_EQ(l22->getMpbScale(), 24 * 2.5f / 48);
    EXPECT_FLOAT_EQ(l22->getScale(), l22->getMpbScale());
    auto l23 = MpbLabel::create("23", 23, MpbLabel::BMF);
    ASSERT_NE(l23, nullptr);
    EXPECT_FLOAT_EQ(l23->getMpbScale(), 25 * 2.5f / 96);
    // 7 is neither BMF nor TTF, and an unknown kind gives null.
    EXPECT_EQ(MpbLabel::create("x", 22, 7), nullptr);
    auto ttf = MpbLabel::create("x", 22, MpbLabel::TTF);
    ASSERT_NE(ttf, nullptr);
    EXPECT_FLOAT_EQ(ttf->getMpbScale(), 1.0f);
    ttf->setMpbLineSpacing(6);
    EXPECT_FLOAT_EQ(ttf->getLineSpacing(), 6);
    l22->setMpbLineSpacing(6);
    // A bitmap label adjusts what it is given: spacing 6 becomes 10 and width 200 becomes 190,
    // while the TTF label above keeps its 6.
    EXPECT_FLOAT_EQ(l22->getLineSpacing(), 10);
    l22->setMpbMaxLineWidth(200);
    EXPECT_FLOAT_EQ(l22->getMaxLineWidth(), 190);
}
