// ConsentTest.cpp: the terms and consent pages: their pages from the server or the packaged
// copy, the four buttons, the back key, and what is recorded.
#include "PrivacyFixture.h"
#include "engine/ui/HtmlText.h"
#include "privacy/DataCollectionManager.h"
#include "privacy/PrivacyScene.h"

// Drives the terms page and the consent page that follows it through a running director, tapping
// buttons by name and then reading back the stored settings, message boxes and recorded platform
// calls. Scenes are told apart by tag: 8 is the privacy scene and 1 the lobby, while the layer
// holding the buttons is the scene's child 333. A test moves the flow on with step() for scene
// changes and animation and with settle() for page requests, so checks come after one of these.
class Consent : public PrivacyTest {
protected:
    // Starts the director on the first call and replaces the running scene on later ones, so one
    // test can open the page several times. The step must come before the layer is looked up,
    // because the lookup reads the running scene. The local reference ends on return, which leaves
    // the director's hold on the scene to keep the returned layer alive.
    PrivacyScene* runPrivacy(bool adConsentOnly) {
        auto* d = eng::Director::getInstance();
        auto scene = PrivacyScene::createScene(adConsentOnly);
        if (!scene) return nullptr;
        if (d->getRunningScene()) d->replaceScene(scene.get()); else d->runWithScene(scene.get());
        step();
        return layer<PrivacyScene>();
    }
    // Looks only among the direct children of layer 333, so that layer must exist in the running
    // scene. A null result means the button is absent, which is how the tests tell the terms page
    // from the consent page.
    static eng::Node* named(const char* n) { return running()->getChildByTag(333)->getChildByName(n); }
};

TEST_F(Consent, TermsPageComesFromTheServerAndItsLinksOpenOutside) {
    fixture::Server& s = startServer(false);
    s.route("/data-request/license", {200, "text/html",
                                      "<h1>Server terms</h1><p>Read <a href=\"https://example.org/full\">the full text</a>.</p>"});
    PrivacyScene* p = runPrivacy(false);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(running()->getTag(), 8);
    // base() already ends in a slash, so the path is added without one.
    EXPECT_EQ(p->getWebView()->getURL(), s.base() + "data-request/license");
    EXPECT_NE(p->getWebView()->getText().find("Server terms"), std::string::npos);
    EXPECT_FALSE(p->showsPackagedPage());
    ASSERT_EQ(p->getWebView()->getLinks().size(), 1u);
    EXPECT_TRUE(p->getWebView()->followLink(0));
    ASSERT_EQ(eng::OpenUrl::recorded().size(), 1u);
    EXPECT_EQ(eng::OpenUrl::recorded()[0], "https://example.org/full");
    // Not a scene of the base: no coin bar, no side menu.
    EXPECT_EQ(dynamic_cast<TvrLayer*>(p), nullptr);
    EXPECT_EQ(p->getChildByName("btn-coin"), nullptr);
    EXPECT_EQ(p->getChildByName("SlideMenu"), nullptr);
    // The sum is zero only if neither call was made.
    EXPECT_EQ(platform().count("hideBaneerAd") + platform().count("showBannerAd"), 0);
}

// The terms route answers 500 and the consent route is never set, so the fixture answers it with
// 404. Both count as failures and each page falls back to its own packaged text.
TEST_F(Consent, PackagedCopyShowsWhenTheServerCannotBeReached) {
    fixture::Server& s = startServer(false);
    s.route("/data-request/license", {500, "text/plain", "down"});
    PrivacyScene* p = runPrivacy(false);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(p->showsPackagedPage());
    EXPECT_NE(p->getWebView()->getText().find("Terms of Use"), std::string::npos);
    tapNode(named("terms_accept"));
    ASSERT_TRUE(settle());
    // Fetched again after the tap so that the checks read the layer now running.
    p = layer<PrivacyScene>();
    EXPECT_TRUE(p->showsPackagedPage());
    EXPECT_NE(p->getWebView()->getText().find("Advertising partners"), std::string::npos);
    // The last request shows that the server was asked for the consent page before the packaged
    // copy was used.
    EXPECT_EQ(s.requests().back().path, "/data-request/adconsent");
}

TEST_F(Consent, DecliningTheTermsKeepsThePage) {
    runPrivacy(false);
    tapNode(named("terms_decline"));
    auto rec = eng::MessageBox::recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].title, "");
    EXPECT_EQ(rec[0].message, PrivacyScene::kTermsDeclineMessage);
    // Half a second gives a scene change time to happen, so tag 8 afterwards means the refusal
    // really stayed on the page.
    step(0.5f);
    EXPECT_EQ(running()->getTag(), 8);
    EXPECT_NE(named("terms_accept"), nullptr);
    EXPECT_EQ(platform().count("notifyConsent"), 0);
}

// Pass 0 taps decline and expects a stored 0 and the argument "0"; pass 1 taps accept and expects
// 1 and "1". Everything else must be the same for both.
TEST_F(Consent, EitherAnswerLeadsToTheLobbyAndOnlyThePassedValueDiffers) {
    for (int accept = 0; accept < 2; ++accept) {
        // The previous pass ended with this flag false and one recorded call, so both are reset to
        // let each pass expect exactly one notifyConsent.
        store()->setBoolForKey("show_terms", true);
        store()->flush();
        platform().clear();
        runPrivacy(false);
        tapNode(named("terms_accept"));
        step();
        ASSERT_NE(named("accept"), nullptr);
        EXPECT_EQ(named("terms_accept"), nullptr);
        tapNode(named(accept ? "accept" : "decline"));
        step(0.1f);
        EXPECT_EQ(running()->getTag(), 1) << accept;
        // The default is the opposite of the expected value, so a missing key fails the check. The
        // -1 below does the same, keeping "never stored" apart from a stored refusal of 0.
        EXPECT_FALSE(store()->getBoolForKey("show_terms", true));
        EXPECT_EQ(store()->getIntegerForKey(DataCollectionManager::kConsentKey, -1), accept);
        ASSERT_EQ(platform().count("notifyConsent"), 1);
        EXPECT_EQ(platform().lastArgs("notifyConsent")[0], accept ? "1" : "0");
    }
}

// Here the privacy scene lies on top of a lobby that is still on the stack, unlike the other
// tests, where it is the only scene.
TEST_F(Consent, TheAnswerReplacesTheTopOfAPushedStack) {
    runLobby();
    store()->setBoolForKey("show_terms", true);
    eng::Director::getInstance()->pushScene(PrivacyScene::createScene(false).get());
    step();
    ASSERT_EQ(running()->getTag(), 8);
    tapNode(named("terms_accept"));
    step();
    tapNode(named("accept"));
    step(0.1f);
    EXPECT_EQ(running()->getTag(), 1);
}

TEST_F(Consent, BackKeyEndsTheProgramAtStartAndReturnsToTheLobbyFromChangeConsent) {
    runPrivacy(true);
    ASSERT_NE(named("accept"), nullptr);  // opens on the consent page
    back();
    step(0.1f);
    EXPECT_EQ(running()->getTag(), 1);
    EXPECT_FALSE(eng::Director::getInstance()->hasEnded());
    // Leaving with the back key is not an answer, so nothing is passed on.
    EXPECT_EQ(platform().count("notifyConsent"), 0);

    runPrivacy(false);
    back();
    EXPECT_TRUE(eng::Director::getInstance()->hasEnded());
}

TEST_F(Consent, APageThatAnswersAfterTheSceneIsGoneIsDropped) {
    fixture::Server& s = startServer(false);
    s.route("/data-request/license", {500, "text/plain", "down"});
    eng::Ptr<eng::WebView> page;
    {
        auto scene = PrivacyScene::createScene(false);
        // The scene never runs, so layer<>() cannot find it and the layer is taken by tag. The
        // counted reference keeps the web view alive past the scene, so its text can still be
        // read.
        page = static_cast<PrivacyScene*>(scene->getChildByTag(333))->getWebView();
        ASSERT_TRUE(page->isLoading());
    }  // the scene never ran and is gone; its page's request is still out
    ASSERT_TRUE(settle());
    EXPECT_EQ(s.requests().size(), 1u);
    // The 500 would normally bring in the packaged text, so an empty page shows that the late
    // failure was not acted on.
    EXPECT_EQ(page->getText(), "");
}
