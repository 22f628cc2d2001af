// SlideMenuTest.cpp: the side menu's sizes, rows, opening and closing, the x <= 282 rule, the
// entries it handles itself and the grid tutorial's guard, on a real scene of the base.
#include "menus/MenuCalls.h"
#include "menus/SlideMenu.h"
#include "tests/menus/MenuFixture.h"

namespace {
// Drives the real side menu inside a running scene with simulated taps, clock steps and back-key
// presses, then reads the outcome from the menu's nodes, the game settings and the recorded
// platform calls. The probe layer stands in for a game scene and counts what gets past the menu:
// back presses and lobby requests. Menu tests begin with run(), which puts up a scene and empties
// the call record, and those that tap rows go on to openMenu(), because rows are reached only once
// the panel has slid in. The platform script and the menu hooks are set beforehand to choose the
// answers the menu gets.
class Probe : public TvrLayer {
public:
    static eng::Ptr<Probe> create() {
        eng::Ptr<Probe> p(new Probe());
        return p->init() ? p : nullptr;
    }
    void onBackButtonPressed() override { ++backPresses; }
    void showLobbyScene(float) override { ++lobbyRequests; }
    int backPresses = 0, lobbyRequests = 0;
};
}  // namespace

// Heights for the first four cases are fixed numbers, while the tall case scales its header with
// the screen: 0.11 x 1386 = 152.46. The same screen type 2 appears both ways, so tallness alone
// makes that difference.
TEST(SlideMenuMetrics, FollowScreenTypeAndTallness) {
    struct Case {
        int s;
        bool tall;
        float H, header, fraction, row;
    } cases[] = {{0, false, 800, 80, 0.5f, 50},   {1, false, 960, 100, 0.5f, 60}, {2, false, 1136, 100, 0.5f, 70},
                 {3, false, 1048, 100, 0.5f, 70}, {2, true, 1386, 152.46f, 0.62f, 70}};
    for (auto c : cases) {
        SlideMenuMetrics m = slideMenuMetrics(c.s, c.tall, c.H);
        EXPECT_FLOAT_EQ(m.headerHeight, c.header) << c.s << c.tall;
        EXPECT_FLOAT_EQ(m.headerFraction, c.fraction) << c.s << c.tall;
        EXPECT_FLOAT_EQ(m.rowHeight, c.row) << c.s << c.tall;
    }
}

class Menu : public MenuTest {
protected:
    // The first call in a process starts the director; later calls replace the scene, so a pointer
    // from an earlier run() must be given up for the new one. The step brings the scene up before
    // the layer is looked up, and the record is cleared last so that calls made while entering do
    // not count.
    Probe* run(int sceneTag) {
        auto p = Probe::create();
        auto scene = makeTaggedScene(p.get(), sceneTag);
        auto* d = eng::Director::getInstance();
        if (d->getRunningScene()) d->replaceScene(scene.get()); else d->runWithScene(scene.get());
        step();
        p->inputEnabled = true;
        platform().clear();
        return layer<Probe>();
    }
    static SlideMenu* menu(Probe* p) { return p->getSlideMenu(); }
    // Centre of the header's right end on the 640 x 1136 test screen: 640 - 50 and 1136 - 50, half
    // of the 100 high header.
    static eng::Vec2 button() { return eng::Vec2(590, 1086); }
    static eng::Vec2 row(SlideMenu* m, int code) { return world(m->getRow(code)); }
    // Expects a closed menu. The 0.8 s step outlasts the slide, which is still running 0.1 s after
    // a tap. A failed ASSERT here leaves only this helper, not the calling test.
    void openMenu(Probe* p) {
        tap(button());
        step(0.8f);
        ASSERT_TRUE(menu(p)->isVisible());
        ASSERT_FALSE(menu(p)->isAnimating());
    }
    // calls() keeps string arguments with their JSON quotes, hence the added ones; lastArgs()
    // gives them bare. The method is compared first, so at(0) is not reached for calls of another
    // kind, which may have no arguments.
    static int count(const char* event) {
        int n = 0;
        for (auto& c : platform().calls())
            if (c.method == "trackEvent" && c.args.at(0) == std::string("\"") + event + "\"") ++n;
        return n;
    }
};

TEST_F(Menu, RowsDependOnConsentAndTheCreditsPage) {
    using V = std::vector<int>;
    // The hook is shared by the whole process, so it is cleared first to give a known start
    // without the credits row.
    MenuHooks::get().showCredits = nullptr;
    EXPECT_EQ(menu(run(1))->rowCodes(), (V{2, 4, 5, 6, 7, 8, 9, 10}));
    store()->setBoolForKey("consent_dialog_shown", true);
    EXPECT_EQ(menu(run(1))->rowCodes(), (V{2, 4, 5, 6, 7, 8, 9, 11, 10}));
    MenuHooks::get().showCredits = [] {};
    // The menu is built while the hook is set and read after it is cleared, so row 12 must have
    // been decided at construction. Clearing it also keeps it out of later tests.
    SlideMenu* m = menu(run(1));
    MenuHooks::get().showCredits = nullptr;
    EXPECT_EQ(m->rowCodes(), (V{2, 4, 5, 6, 7, 8, 9, 11, 10, 12}));
    // Rows stack from under the header, one row height each; the label shares the row's tag.
    EXPECT_FLOAT_EQ(m->getRow(2)->getPositionY(), 1136 - 100 - 70);
    // Row 10 is the ninth in this menu, since 11 comes before it: 1136 - 100 - 630 = 406.
    EXPECT_FLOAT_EQ(m->getRow(10)->getPositionY(), 1136 - 100 - 9 * 70);
    EXPECT_EQ(m->getRow(10)->getChildByName("menu-label")->getTag(), 10);
    // The icon's tag equals the code of another row, so a tag alone does not identify a row;
    // children are fetched by name.
    EXPECT_EQ(m->getRow(10)->getChildByName("menu-icon")->getTag(), 11);
}

TEST_F(Menu, DoubleTapOpensOnceAndThePanelEndsAt282) {
    Probe* p = run(1);
    // Two taps in the same frame and a third in mid-slide: neither of the extra ones may restart
    // the slide or send a second event.
    tap(button());
    tap(button());
    step(0.1f);
    tap(button());
    EXPECT_EQ(count("Menu Open"), 1);
    EXPECT_TRUE(menu(p)->isAnimating());
    step(0.8f);
    EXPECT_FALSE(menu(p)->isAnimating());
    EXPECT_FLOAT_EQ(menu(p)->getPanel()->getPositionX(), 282);
    EXPECT_EQ(count("Menu Open"), 1);
    // The menu's own bars have slid off the screen's right edge, clear of the header.
    for (int k = 0; k < 3; ++k)
        EXPECT_GE(menu(p)->getChildByName("menu-bar-" + std::to_string(k))->getPositionX(), 640);
}

TEST_F(Menu, OnlyTouchesLeftOf282Close) {
    Probe* p = run(1);
    openMenu(p);
    // Over the panel below the last row: nothing.
    tap(eng::Vec2(300, 100));
    step(0.3f);
    EXPECT_TRUE(menu(p)->isVisible());
    // The boundary from both sides: 283 still belongs to the panel, 282 already closes. At y = 100
    // no row is in the way, as even ten rows end at 1036 - 700 = 336.
    tap(eng::Vec2(283, 100));
    step(0.3f);
    EXPECT_TRUE(menu(p)->isVisible());
    tap(eng::Vec2(282, 100));
    step(0.3f);
    EXPECT_FALSE(menu(p)->isVisible());
    EXPECT_FLOAT_EQ(menu(p)->getPanel()->getPositionX(), 640);
    // A closed menu lets touches through to the scene.
    EXPECT_EQ(p->backPresses, 0);
}

TEST_F(Menu, HeaderAndBackKeyClose) {
    Probe* p = run(1);
    openMenu(p);
    tap(eng::Vec2(600, 1086));  // the header, where the button sits when closed
    step(0.3f);
    EXPECT_FALSE(menu(p)->isVisible());
    // Opened again so that the back key is tried by itself; the zero count below shows that the
    // menu consumed the key instead of passing it on.
    openMenu(p);
    back();
    step(0.3f);
    EXPECT_FALSE(menu(p)->isVisible());
    EXPECT_EQ(p->backPresses, 0);
}

TEST_F(Menu, SoundToggleStaysOpen) {
    Probe* p = run(1);
    game()->setSoundEnabled(true);
    // Runs a second scene so that the menu is built with sound already on; the first one saw
    // whatever setting was stored before.
    p = run(1);
    openMenu(p);
    auto* label = static_cast<MpbLabel*>(menu(p)->getRow(8)->getChildByName("menu-label"));
    auto* icon = static_cast<eng::Sprite*>(menu(p)->getRow(8)->getChildByName("menu-icon"));
    EXPECT_EQ(label->getString(), "Disable Sound");
    tap(row(menu(p), 8));
    EXPECT_FALSE(game()->isSoundEnabled());
    EXPECT_EQ(label->getString(), "Enable Sound");
    EXPECT_EQ(icon->getFrameName(), "ico-sound-enable.png");
    EXPECT_EQ(count("Disabled Sound"), 1);
    tap(row(menu(p), 8));
    EXPECT_TRUE(game()->isSoundEnabled());
    EXPECT_EQ(label->getString(), "Disable Sound");
    EXPECT_EQ(icon->getFrameName(), "ico-sound-disable.png");
    // Still one: the event belongs to switching off, and switching on does not repeat it.
    EXPECT_EQ(count("Disabled Sound"), 1);
    EXPECT_TRUE(menu(p)->isVisible());
}

TEST_F(Menu, PressedLookAndTheDelayedCallback) {
    Probe* p = run(1);
    openMenu(p);
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    eng::Node* home = menu(p)->getRow(2);
    auto* label = static_cast<MpbLabel*>(home->getChildByName("menu-label"));
    auto* icon = home->getChildByName("menu-icon");
    // Taken before the press, as the shift of 8 is measured from the resting place.
    const float x = label->getPositionX();
    d->touchBegan(1, row(menu(p), 2));
    step();
    EXPECT_EQ(icon->getColor(), (eng::Color3B{241, 78, 81}));
    EXPECT_FLOAT_EQ(icon->getScaleX(), 1.05f);
    EXPECT_FLOAT_EQ(label->getPositionX(), x - 8);
    d->touchEnded(1, row(menu(p), 2));
    step();
    EXPECT_EQ(icon->getColor(), eng::Color3B::white());
    EXPECT_FLOAT_EQ(label->getPositionX(), x);
    // The look is restored at once, but the row's action waits: nothing after one frame, one
    // request within the next 0.25 s.
    EXPECT_EQ(p->lobbyRequests, 0);
    step(0.25f);
    EXPECT_EQ(p->lobbyRequests, 1);
}

TEST_F(Menu, LoginAndShareActThroughTheBridge) {
    Probe* p = run(1);
    openMenu(p);
    tap(row(menu(p), 5));
    EXPECT_EQ(platform().count("connectFB"), 1);
    EXPECT_EQ(platform().count("fbLogout"), 0);
    // Gives the menu time to close after the row tap; openMenu() would otherwise meet an open one.
    step(0.3f);
    // Changed while the menu is closed, so the label checked next has to follow the connection
    // state without a new scene.
    platform().script.fbConnected = true;
    openMenu(p);
    auto* label = static_cast<MpbLabel*>(menu(p)->getRow(5)->getChildByName("menu-label"));
    EXPECT_EQ(label->getString(), "Log Out of Facebook");
    tap(row(menu(p), 5));
    EXPECT_EQ(platform().count("fbLogout"), 1);
    step(0.3f);

    // A share that did nothing is not reported.
    platform().script.shareSucceeds = false;
    openMenu(p);
    tap(row(menu(p), 10));
    // The bridge is called either way; only its answer decides whether the events are sent.
    EXPECT_EQ(platform().count("shareEmail"), 1);
    EXPECT_EQ(count("Share Clicked"), 0);
    step(0.3f);
    platform().script.shareSucceeds = true;
    openMenu(p);
    tap(row(menu(p), 10));
    EXPECT_EQ(count("Share Clicked"), 1);
    ASSERT_EQ(platform().lastArgs("trackFirebaseEvent").at(0), "share");
    EXPECT_EQ(platform().lastArgs("trackFirebaseEvent").at(1), "{\"share_triggered_by\":\"MENU_SHARE\"}");
}

TEST_F(Menu, CreditsRowCallsItsHook) {
    int shown = 0;
    // Must be set before run(), or the row is not built. It captures a local by reference, so it
    // is cleared before the test returns.
    MenuHooks::get().showCredits = [&shown] { ++shown; };
    Probe* p = run(1);
    openMenu(p);
    tap(row(menu(p), SlideMenu::kRowCredits));
    step(0.3f);
    MenuHooks::get().showCredits = nullptr;
    EXPECT_EQ(shown, 1);
}

TEST_F(Menu, GridFirstPlayTutorialIgnoresTheButton) {
    Probe* p = run(4);
    // The guard needs both the grid's scene tag 4 and grid play. It holds at the initial hint and
    // after one increment, and lets go after the second.
    game()->setGridPlay(true);
    tap(button());
    step(0.8f);
    EXPECT_FALSE(menu(p)->isVisible());
    EXPECT_EQ(count("Menu Open"), 0);
    ph()->incrCurrTutorialHint();
    tap(button());
    step(0.8f);
    EXPECT_FALSE(menu(p)->isVisible());
    ph()->incrCurrTutorialHint();
    tap(button());
    step(0.8f);
    EXPECT_TRUE(menu(p)->isVisible());
    // Outside the grid the tutorial state does not matter.
    store()->deleteValueForKey("tutorial-hint-shown");
    Probe* lobby = run(1);
    tap(button());
    step(0.8f);
    EXPECT_TRUE(menu(lobby)->isVisible());
}

TEST_F(Menu, DisabledMenuIgnoresTouchesAndTheBackKey) {
    Probe* p = run(1);
    openMenu(p);
    // Either input below would close an enabled menu, x = 100 being left of 282; the step gives a
    // wrongly started slide time to show.
    menu(p)->setEnabled(false, true);
    back();
    tap(eng::Vec2(100, 100));
    step(0.3f);
    EXPECT_TRUE(menu(p)->isVisible());
}
