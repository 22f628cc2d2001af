// DialogsTest.cpp: data settings, support, the critical update prompt and the other-apps page
// opened from a real scene, with the pages served by a loopback server.
#include <algorithm>

#include "PrivacyFixture.h"
#include "engine/ui/Widget.h"
#include "platform/PlatformCalls.h"
#include "privacy/CriticalUpdate.h"
#include "privacy/DataSettings.h"
#include "privacy/MoreApps.h"
#include "privacy/PrivacyScene.h"
#include "privacy/Support.h"
#include "sync/SyncHelper.h"

// Opens the data settings, support, update and other-apps views from a running lobby and follows
// each to its outcome: a platform call, an opened link or another scene. Buttons are found by name
// anywhere below the dialog and tapped. Support and update act only after their closing animation,
// so those tests check once right after the tap and again after stepping. The other-apps page is
// loaded from the fixture server and needs settle() before its links exist.
class Dialogs : public PrivacyTest {
protected:
    // The tutorial is marked as passed before the lobby is created, and input is then switched on
    // directly, so a test can tap at once.
    LobbyScene* lobby() {
        pastTutorial();
        LobbyScene* l = runLobby();
        if (l) l->inputEnabled = true;
        return l;
    }
    // Searches depth first and returns the first match in child order, the root included. A null
    // root gives null, so the recursion needs no check of its own.
    static eng::Node* find(eng::Node* root, const std::string& name) {
        if (!root) return nullptr;
        if (root->getName() == name) return root;
        for (const auto& c : root->getChildren())
            if (auto* f = find(c.get(), name)) return f;
        return nullptr;
    }
};

// From a height of 1080 up the scale stays 1; below that it is height / 1080, but no less than
// 0.75. So 960 gives about 0.889, 810 gives exactly 0.75, and 800, which would give about 0.741,
// is held at 0.75.
TEST(DataSettingsScale, FollowsTheVisibleHeight) {
    struct Case {
        float h, scale;
    } cases[] = {{1136, 1.0f}, {1080, 1.0f}, {960, 960 / 1080.f}, {810, 0.75f}, {800, 0.75f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(dataSettingsScale(c.h), c.scale) << c.h;
}

TEST_F(Dialogs, DataSettingsAsksForTheDataAndChangesConsent) {
    LobbyScene* l = lobby();
    l->showDataSettingsDialog(false);
    step();
    DataSettings* d = l->getDataSettings();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getCloseSprite()->getFrameName(), "dialog-close-btn-18.png");
    tapNode(find(d, "my_data"));
    EXPECT_EQ(platform().count("requestUserData"), 1);
    // Asking for the data leaves the dialog open, which the next tap relies on.
    EXPECT_TRUE(d->isVisible());
    tapNode(find(d, "change_consent"));
    step(0.1f);
    ASSERT_EQ(running()->getTag(), 8);
    // Coming from the settings, the scene opens on the consent page alone, without the terms
    // first.
    EXPECT_TRUE(layer<PrivacyScene>()->isAdConsentOnly());
}

TEST_F(Dialogs, SupportSendsCohortAndGameIdAfterClosing) {
    // Set before the dialog is used because the game id in the message body comes from here.
    SyncHelper::getInstance()->init("player-42", "token");
    LobbyScene* l = lobby();
    l->showSupportDialog(false);
    step();
    Support* s = l->getSupport();
    tapNode(find(s, "support-send"));
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(platform().count("supportEmail"), 0);  // only after the close animation
    step(0.2f);
    ASSERT_EQ(platform().count("supportEmail"), 1);
    const std::string body = "COHORT : " + std::to_string(game()->getCohortNumber()) + "\nGAME ID : player-42\n";
    EXPECT_EQ(platform().lastArgs("supportEmail")[0], body);
    l->showSupportDialog(false);
    step();
    tapNode(find(s, "support-no-thanks"));
    // Longer than the 0.2 seconds that were enough for the mail above, so a count still at 1 shows
    // that declining sends nothing, rather than that it is still pending.
    step(0.3f);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(platform().count("supportEmail"), 1);
}

TEST_F(Dialogs, UpdateOpensTheReleasePageNeverAStoreAppLink) {
    GameConfig::getInstance().updateUrl = "https://127.0.0.1:8765/release";
    LobbyScene* l = lobby();
    l->showUpdateDialog(false);
    step();
    tapNode(find(l->getCriticalUpdate(), "update-button"));
    EXPECT_FALSE(l->getCriticalUpdate()->isVisible());
    // The dialog is already hidden here, but the link waits for the closing animation.
    EXPECT_TRUE(eng::OpenUrl::recorded().empty());
    step(0.2f);
    ASSERT_EQ(eng::OpenUrl::recorded().size(), 1u);
    EXPECT_EQ(eng::OpenUrl::recorded()[0], "https://127.0.0.1:8765/release");
    // With no address configured there must still be a page to open, and it has to be an https
    // one. It is the second recorded link, hence index 1 below.
    GameConfig::getInstance().updateUrl.clear();
    EXPECT_TRUE(CriticalUpdate::openUpdatePage());
    EXPECT_EQ(eng::OpenUrl::recorded()[1].rfind("https://", 0), 0u);
}

// The page's links carry actions behind the tavora: scheme. What follows the scheme is opened only
// when it is an https address; the file: and market: targets are ignored, and "back" hides the
// page whether written with or without the two slashes.
TEST_F(Dialogs, MoreAppsFollowsTheSchemeLinksOfTheServersPage) {
    fixture::Server& srv = startServer(false);
    srv.route("/more-apps", {200, "text/html",
                             "<p><a href=\"tavora:https://apps.example/word-game\">Word game</a></p>"
                             "<p><a href=\"tavora:file:///etc/passwd\">Bad</a></p>"
                             "<p><a href=\"tavora:market://details?id=x\">Store</a></p>"
                             "<p><a href=\"tavora://back\">Back</a></p>"
                             "<p><a href=\"tavora:back\">Back</a></p>"});
    LobbyScene* l = lobby();
    l->showMoreAppsPage(true);
    MoreApps* m = l->getMoreApps();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(settle());
    // The query is part of target but not of path, and routes are matched by path, so the route
    // above needs no query.
    EXPECT_EQ(srv.requests().at(0).target, "/more-apps?app=" + GameConfig::getInstance().storeIdAndroid);
    ASSERT_EQ(m->getLinks().size(), 5u);
    // The qualified name calls the node's own version directly, so the check reads the plain
    // visible flag even if a class further down overrides isVisible().
    EXPECT_TRUE(m->eng::Node::isVisible());
    // Drops calls recorded while the page was opening, so the count below covers the link clicks
    // alone.
    platform().clear();

    m->followLink(0);
    m->followLink(1);
    m->followLink(2);
    // Three links were followed but one was opened, and the event is likewise counted once:
    // ignored links are not reported as installs.
    ASSERT_EQ(eng::OpenUrl::recorded().size(), 1u);
    EXPECT_EQ(eng::OpenUrl::recorded()[0], "https://apps.example/word-game");
    EXPECT_EQ(platform().count("trackFirebaseEvent"), 1);
    EXPECT_EQ(platform().lastArgs("trackFirebaseEvent")[0], "more_apps_install_clicked");
    EXPECT_TRUE(m->eng::Node::isVisible());

    m->followLink(3);
    EXPECT_FALSE(m->eng::Node::isVisible());
    l->showMoreAppsPage(false);
    m->followLink(4);
    EXPECT_FALSE(m->eng::Node::isVisible());
}

TEST_F(Dialogs, MoreAppsWithoutTheServerStillLeadsBack) {
    fixture::Server& srv = startServer(false);
    (void)srv;  // no route: the page fails
    LobbyScene* l = lobby();
    l->showMoreAppsPage(true);
    ASSERT_TRUE(settle());
    MoreApps* m = l->getMoreApps();
    // The page shown after a failed load has a single link, and following it leads back, so the
    // player is not stuck without a server.
    ASSERT_EQ(m->getLinks().size(), 1u);
    m->followLink(0);
    EXPECT_FALSE(m->eng::Node::isVisible());
    // While shown the page takes the touches the scene would get.
    l->showMoreAppsPage(true);
    tap(eng::Vec2(38, 1086));
    // The lobby is still running, so the tap did not reach a button beneath the page.
    EXPECT_EQ(running()->getTag(), 1);
    back();
    EXPECT_FALSE(m->eng::Node::isVisible());
}

TEST_F(Dialogs, TappingThePagesLinksActsOnThem) {
    fixture::Server& srv = startServer(false);
    srv.route("/more-apps", {200, "text/html",
                             "<p><a href=\"tavora:file:///etc/passwd\">Bad link</a></p>"
                             "<p><a href=\"tavora:https://apps.example/quiz\">Quiz game</a></p>"
                             "<p><a href=\"tavora:back\">Back to the game</a></p>"});
    LobbyScene* l = lobby();
    l->showMoreAppsPage(true);
    ASSERT_TRUE(settle());
    MoreApps* m = l->getMoreApps();
    // The page's rows that carry a link, top to bottom, as a player sees them.
    std::vector<eng::Node*> rows;
    // Among the container's children, the ones that are widgets are the rows that take touches;
    // the rest is skipped.
    for (const auto& c : m->getScrollView()->getInnerContainer()->getChildren())
        if (dynamic_cast<eng::Widget*>(c.get())) rows.push_back(c.get());
    ASSERT_EQ(rows.size(), 3u);
    // Y grows upwards, so the highest position is the top row. Sorting makes the indices follow
    // the order of the links in the HTML.
    std::sort(rows.begin(), rows.end(), [](eng::Node* a, eng::Node* b) { return a->getPositionY() > b->getPositionY(); });
    platform().clear();
    // Taps go through real touch handling here, unlike the direct followLink() calls in the test
    // above. The file: link comes first and must do nothing.
    tap(world(rows[0]));
    EXPECT_TRUE(eng::OpenUrl::recorded().empty());
    EXPECT_EQ(platform().count("trackFirebaseEvent"), 0);
    tap(world(rows[1]));
    ASSERT_EQ(eng::OpenUrl::recorded().size(), 1u);
    EXPECT_EQ(eng::OpenUrl::recorded()[0], "https://apps.example/quiz");
    EXPECT_EQ(platform().count("trackFirebaseEvent"), 1);
    EXPECT_TRUE(m->eng::Node::isVisible());
    tap(world(rows[2]));
    EXPECT_FALSE(m->eng::Node::isVisible());
}
