// TutorialTest.cpp: the help book's layout rules, and the scene: arrows, dots, swipes and the
// single exit with its report.
#include "engine/ui/PageView.h"
#include "menus/TutorialRules.h"
#include "menus/TutorialScene.h"
#include "tests/menus/MenuFixture.h"

namespace tr = tutorial_rules;

// Checks the book's geometry as plain numbers, then drives the running scene with taps, swipes and
// the back key and reads back the page, dots, arrows and exit report. The fixture's open() reaches
// the book by way of the lobby and empties the call record, so events counted later come from the
// book itself. Page indices start at 0 inside the scene but at 1 in file names and reports.
// Leaving ends in the lobby, scene tag 1, and the tests step the clock before looking for it.
TEST(TutorialRules, LayoutFollowsTheScreenType) {
    struct Case {
        int s;
        float H, B;
        float base, arrowY, dotY, boxY, pictureY, boxH, scale, spacing;
    } cases[] = {
        // b + fraction x (H - b - B)
        {2, 1136, 100, 200, 200 + 0.55f * 836, 200 + 0.28f * 836, 200 + 0.12f * 836, 200 + 0.34f * 836, 184, 1.0f, 0},
        {3, 1048, 100, 120, 120 + 0.55f * 828, 120 + 0.28f * 828, 120 + 0.12f * 828, 120 + 0.34f * 828, 184, 1.0f, 0},
        {1, 960, 80, 100, 100 + 0.55f * 780, 100 + 0.28f * 780, 100 + 0.12f * 780, 100 + 0.34f * 780, 184, 0.97f, 0},
        {0, 800, 80, 100, 100 + 0.51f * 620, 100 + 0.26f * 620, 100 + 0.10f * 620, 100 + 0.30f * 620, 150, 0.84f, -4},
    };
    // For type 2 the free height is 1136 - 200 - 100 = 836, so the arrows sit at 200 + 0.55 x 836
    // = 659.8. The width is 640 in all cases, which is why the first dot stays at 180.
    for (const Case& c : cases) {
        tr::Layout l = tr::layout(c.s, 640, c.H, c.B);
        EXPECT_FLOAT_EQ(l.base, c.base) << c.s;
        EXPECT_FLOAT_EQ(l.arrowY, c.arrowY) << c.s;
        EXPECT_FLOAT_EQ(l.dotY, c.dotY) << c.s;
        EXPECT_FLOAT_EQ(l.boxY, c.boxY) << c.s;
        EXPECT_FLOAT_EQ(tr::pictureY(l, 0), c.pictureY) << c.s;
        // The last two pages hold their picture 30 higher than the first page does.
        EXPECT_FLOAT_EQ(tr::pictureY(l, 6), c.pictureY + 30) << c.s;
        EXPECT_FLOAT_EQ(tr::pictureY(l, 7), c.pictureY + 30) << c.s;
        EXPECT_FLOAT_EQ(l.boxHeight, c.boxH) << c.s;
        EXPECT_FLOAT_EQ(l.pictureScale, c.scale) << c.s;
        EXPECT_FLOAT_EQ(l.lineSpacing, c.spacing) << c.s;
        EXPECT_FLOAT_EQ(l.dotX0, 180) << c.s;
    }
    EXPECT_EQ(tr::pictureFile(0), "tutorial-1.png");
    EXPECT_EQ(tr::pictureFile(7), "tutorial-8.png");
    // Index 2 is reported as page 3.
    EXPECT_EQ(tr::exitParams(2), "{\"Exiting Page\":3}");
    EXPECT_FLOAT_EQ(tr::page(4).fontSize, 24);
    EXPECT_FLOAT_EQ(tr::page(3).fontSize, 32);
}

class Tutorial : public MenuTest {
protected:
    // The lobby has to be running first, because replaceScene() needs a scene to replace. The
    // returned pointer belongs to the running scene; a test that uses it after leaving must hold
    // its own reference.
    TutorialScene* open() {
        pastTutorial();
        runLobby();
        auto scene = TutorialScene::createScene();
        eng::Director::getInstance()->replaceScene(scene.get());
        step();
        platform().clear();
        return layer<TutorialScene>();
    }
    // Counts every tracked event, whatever its name, so it means exits only because open() cleared
    // the record and turning pages sends none.
    int exits() const { return platform().count("trackEvent"); }
    std::string exitParams() const { return platform().lastArgs("trackEvent").at(1); }
    // Moves in ten equal parts with a frame between them, so the page view sees a drag and not a
    // jump: 500 to 100 goes 40 to the left each time. The closing half second lets the page
    // settle.
    static void swipe(float x1, float x2, float y = 600) {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        d->touchBegan(1, eng::Vec2(x1, y));
        step();
        for (int i = 1; i <= 10; ++i) {
            d->touchMoved(1, eng::Vec2(x1 + (x2 - x1) * i / 10, y));
            step();
        }
        d->touchEnded(1, eng::Vec2(x2, y));
        step(0.5f);
    }
};

TEST_F(Tutorial, BuildsEightPagesOnTheBase) {
    TutorialScene* t = open();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(running()->getTag(), 2);
    EXPECT_EQ(t->getPageView()->getPageCount(), 8u);
    EXPECT_EQ(t->getColor(), (eng::Color3B{14, 40, 59}));
    EXPECT_EQ(t->getCloseButton()->getFrameName(), "x-button-0.png");
    EXPECT_FLOAT_EQ(t->getCloseButton()->getPositionX(), 5);
    EXPECT_FALSE(t->getPrevArrow()->isVisible());
    EXPECT_TRUE(t->getNextArrow()->isVisible());
    // The current page's dot is opaque; the others are at 77 of 255, about 30 percent.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(t->getDot(k)->getOpacity(), k == 0 ? 255 : 77);
}

TEST_F(Tutorial, PreviousArrowHiddenOnPageOneAndShownAfterAStep) {
    TutorialScene* t = open();
    eng::Vec2 prev = t->getPrevArrow()->getPosition();
    // The arrow is hidden here but keeps its position, so this tap lands on it and must do
    // nothing.
    tap(prev);
    EXPECT_EQ(t->getCurrentPage(), 0);
    tap(t->getNextArrow()->getPosition());
    // The scene's own page number changes with the tap; the page view's index is read only after
    // the scroll has had time to end.
    EXPECT_EQ(t->getCurrentPage(), 1);
    EXPECT_TRUE(t->getPrevArrow()->isVisible());
    EXPECT_EQ(t->getDot(0)->getOpacity(), 77);
    EXPECT_EQ(t->getDot(1)->getOpacity(), 255);
    step(0.5f);
    EXPECT_EQ(t->getPageView()->getCurrentPageIndex(), 1);
    tap(prev);
    EXPECT_EQ(t->getCurrentPage(), 0);
    EXPECT_FALSE(t->getPrevArrow()->isVisible());
    EXPECT_EQ(exits(), 0);
}

TEST_F(Tutorial, SwipingTurnsPagesAndBackToPageOneHidesTheArrow) {
    TutorialScene* t = open();
    swipe(500, 100);
    EXPECT_EQ(t->getCurrentPage(), 1);
    EXPECT_TRUE(t->getPrevArrow()->isVisible());
    EXPECT_EQ(t->getDot(1)->getOpacity(), 255);
    // Dragging right goes back one page, and the arrow and dots must follow a swipe just as they
    // follow an arrow tap.
    swipe(100, 500);
    EXPECT_EQ(t->getCurrentPage(), 0);
    EXPECT_FALSE(t->getPrevArrow()->isVisible());
    EXPECT_EQ(t->getDot(0)->getOpacity(), 255);
    EXPECT_EQ(t->getDot(1)->getOpacity(), 77);
}

TEST_F(Tutorial, NextOnTheLastPageLeavesWithPageEight) {
    TutorialScene* t = open();
    // Seven taps lead from index 0 to 7, the last page; the eighth, below, has no page to turn to
    // and leaves instead.
    for (int i = 0; i < 7; ++i) {
        tap(t->getNextArrow()->getPosition());
        step(0.35f);
    }
    EXPECT_EQ(t->getCurrentPage(), 7);
    EXPECT_EQ(exits(), 0);
    tap(t->getNextArrow()->getPosition());
    step(0.1f);
    EXPECT_EQ(running()->getTag(), 1);
    ASSERT_EQ(exits(), 1);
    EXPECT_EQ(platform().lastArgs("trackEvent")[0], "Tutorial Views");
    EXPECT_EQ(exitParams(), "{\"Exiting Page\":8}");
    EXPECT_EQ(game()->getPrevScene(), 2);
}

TEST_F(Tutorial, BackKeyOnPageThreeLeavesWithThree) {
    TutorialScene* t = open();
    t->inputEnabled = true;
    // Two taps without a step between them both count, giving index 2, even though the first
    // scroll has not run yet.
    tap(t->getNextArrow()->getPosition());
    tap(t->getNextArrow()->getPosition());
    back();
    step(0.1f);
    EXPECT_EQ(running()->getTag(), 1);
    ASSERT_EQ(exits(), 1);
    EXPECT_EQ(exitParams(), "{\"Exiting Page\":3}");
}

TEST_F(Tutorial, LeavingHappensOnceHoweverItIsAskedFor) {
    TutorialScene* t = open();
    // Holds the scene's layer beyond the change to the lobby; the calls on it further down would
    // otherwise use a destroyed object.
    eng::Ptr<TutorialScene> keep(t);
    eng::Vec2 close = t->getCloseButton()->convertToWorldSpace(eng::Vec2(30, 30));
    tap(close);
    tap(close);
    back();  // while the close button spins
    // Nothing is reported yet: the event is sent on leaving, not when the button is tapped.
    EXPECT_EQ(exits(), 0);
    // The spin: frames 2 to 8, then 0, one every 1/30 s; then the lobby.
    step(0.3f);
    EXPECT_EQ(running()->getTag(), 1);
    EXPECT_EQ(exits(), 1);
    EXPECT_EQ(keep->getCloseButton()->getFrameName(), "x-button-0.png");
    // Late requests after the exit, direct and through the arrow, must not send a second report.
    keep->showLobbyScene(0);
    keep->rightArrowClick();
    step(0.1f);
    EXPECT_EQ(exits(), 1);
    EXPECT_EQ(exitParams(), "{\"Exiting Page\":1}");
}

TEST_F(Tutorial, HelpButtonOpensTheBook) {
    pastTutorial();
    LobbyScene* l = runLobby();
    ASSERT_NE(l, nullptr);
    step(1.0f);
    eng::Node* help = l->getChildByName("help");
    ASSERT_NE(help, nullptr);
    // Goes through the lobby's own button, where the other tests create the scene directly, so
    // this covers the link between the two.
    tap(world(help));
    step(0.1f);
    EXPECT_EQ(running()->getTag(), 2);
    EXPECT_EQ(running()->getName(), "TutorialScene");
}
