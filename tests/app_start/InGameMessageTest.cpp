// InGameMessageTest.cpp: when the system cannot show a dialog the player gets the game's own
// message, which takes every touch and the back key until it is closed.
#include <gtest/gtest.h>

#include "app/InGameMessage.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Scene.h"
#include "engine/services/MessageBox.h"
#include "tests/app_start/AppStartFixture.h"

namespace {

// Makes the system alert fail on purpose and checks that the game's own message takes its place.
// The fixture runs a scene that counts the touches and keys reaching it, installs the fallback and
// sets an alert that returns false. Tests then call MessageBox::show, step so that the message is
// drawn, and close it by its button or the back key. The counters tell whether input leaked
// through to the scene.
class InGameMessageTest : public AppStartTest {
protected:
    void SetUp() override {
        AppStartTest::SetUp();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene.get());
        step();
        // The scene below counts the touches and keys that reach it.
        auto touch = eng::EventListenerTouchOneByOne::create();
        // The comma expression counts the touch and then returns true, which claims it.
        touch->onTouchBegan = [this](eng::Touch*, eng::Event*) { return ++belowTouches, true; };
        dispatcher()->addEventListenerWithSceneGraphPriority(touch, scene.get());
        auto keys = eng::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode, eng::Event*) { ++belowKeys; };
        dispatcher()->addEventListenerWithSceneGraphPriority(keys, scene.get());
        InGameMessage::install();
        // A window system without a dialog helper: the system alert fails.
        eng::MessageBox::setSystemAlert([this](const std::string&, const std::string&) { return ++systemTries, false; });
        // Leaves only the entries of the test itself, so a test can expect exactly one.
        eng::MessageBox::clearRecorded();
    }
    void TearDown() override {
        // Both hooks are static and the alert lambda captures this, so they must be cleared before
        // the fixture is destroyed.
        eng::MessageBox::setSystemAlert(nullptr);
        eng::MessageBox::setInGameFallback(nullptr);
        AppStartTest::TearDown();
    }
    static eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }
    // The message hangs under the director's notification node, not under the running scene. Null
    // means that no message is showing; the cast relies on the child's name belonging to an
    // InGameMessage.
    InGameMessage* shown() {
        eng::Node* n = eng::Director::getInstance()->getNotificationNode();
        return n ? static_cast<InGameMessage*>(n->getChildByName(InGameMessage::kName)) : nullptr;
    }
    // Needs a message on screen, as shown() is not checked here. The button's centre is taken in
    // its own coordinates and converted to world space, so the tap does not depend on the layout.
    void tapOk() {
        eng::Node* ok = shown()->getChildByName("in-game-message-panel")->getChildByName(InGameMessage::kOkName);
        const eng::Vec2 p = ok->convertToWorldSpace(eng::Vec2(ok->getContentSize().width / 2, ok->getContentSize().height / 2));
        tap(p);
    }
    void tap(eng::Vec2 p) {
        dispatcher()->touchBegan(0, p);
        step();
        dispatcher()->touchEnded(0, p);
        step();
    }
    eng::Ptr<eng::Scene> scene;
    int belowTouches = 0, belowKeys = 0, systemTries = 0;
};

}  // namespace

TEST_F(InGameMessageTest, AFailedSystemDialogBecomesAnInGameMessageThatBlocksUntilOk) {
    eng::MessageBox::show("No Levels!", "No Levels found");
    step();  // drawn once, as before any touch of the player
    EXPECT_EQ(systemTries, 1);
    ASSERT_TRUE(shown()) << "the player must get to read it";
    EXPECT_EQ(shown()->getTitle(), "No Levels!");
    EXPECT_EQ(shown()->getMessage(), "No Levels found");
    // The attempt through the system leaves no entry of its own: the single record is the in-game
    // one.
    ASSERT_EQ(eng::MessageBox::recorded().size(), 1u);
    EXPECT_EQ(eng::MessageBox::recorded()[0].kind, "in-game");

    tap(eng::Vec2(20, 20));  // outside the panel: taken, nothing closes, nothing below reacts
    EXPECT_TRUE(shown());
    EXPECT_EQ(belowTouches, 0);
    tapOk();
    step();
    EXPECT_FALSE(shown());
    tap(eng::Vec2(20, 20));
    EXPECT_EQ(belowTouches, 1) << "the scene takes touches again";
}

// One message shows at a time; the second waits until the first is closed.
TEST_F(InGameMessageTest, MessagesQueueAndTheBackKeyClosesOneAtATime) {
    eng::MessageBox::show("First", "one");
    eng::MessageBox::show("Second", "two");
    step();
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->getTitle(), "First");
    dispatcher()->keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
    // The scene's listener counts releases, so the release must be sent too for belowKeys to prove
    // anything.
    dispatcher()->keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
    step();
    EXPECT_EQ(belowKeys, 0) << "the back key closes the message, not the screen below";
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->getTitle(), "Second");
    // Gives the second message a frame of its own before its button is touched.
    step();
    tapOk();
    step();
    EXPECT_FALSE(shown());
}

TEST_F(InGameMessageTest, AMessageOutlivesASceneChange) {
    eng::MessageBox::show("Saved game damaged", "kept as x");
    step();
    // The new scene's pointer is a temporary that ends with this statement, so the director has to
    // take its own reference during the call.
    eng::Director::getInstance()->replaceScene(eng::Scene::create().get());
    step(0.5f);
    ASSERT_TRUE(shown()) << "the splash moving on must not take the message away";
    tapOk();
    step();
    EXPECT_FALSE(shown());
}

TEST_F(InGameMessageTest, AWorkingSystemDialogIsNotDoubled) {
    // Replaces the failing alert from SetUp. Returning true reports success, so the fallback must
    // stay unused.
    eng::MessageBox::setSystemAlert([this](const std::string&, const std::string&) { return ++systemTries, true; });
    eng::MessageBox::show("Hello", "there");
    EXPECT_EQ(systemTries, 1);
    EXPECT_FALSE(shown());
}
