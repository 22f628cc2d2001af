// DesktopSideTest.cpp: the desktop platform's side of consent, share, support, "My Data" and
// the update check, with the version document served by a loopback server.
#include <rapidjson/document.h>

#include <fstream>

#include "PrivacyFixture.h"
#include "platform/DesktopPlatform.h"
#include "platform/PlatformCalls.h"

// Runs the PC calls against a real DesktopPlatform and checks what reaches the settings store, the
// clipboard, opened links, message boxes and the exported file. The platform object is a member,
// created anew for each test and plugged in between the base fixture's set-up and tear-down. Work
// that start() puts off needs the main queue drained, and the version request needs settle(),
// before results can be read.
class DesktopSide : public PrivacyTest {
protected:
    void SetUp() override {
        PrivacyTest::SetUp();
        setPlatformSide(&side);
    }
    // Undoes SetUp in reverse order: the pointer is cleared while the member it refers to still
    // exists, and before the base fixture is taken down.
    void TearDown() override {
        setPlatformSide(nullptr);
        PrivacyTest::TearDown();
    }
    DesktopPlatform side;
};

TEST_F(DesktopSide, ConsentIsAskedOnceAndKept) {
    // -1 stands for "not answered yet", which keeps it distinct from a refusal, 0.
    EXPECT_EQ(DesktopPlatform::adConsent(), -1);
    side.start();
    // The prompt flags are set by work queued on the main thread, so they are read only after
    // draining.
    eng::MainQueue::drain();
    // Before the splash has finished the prompt waits for it.
    EXPECT_TRUE(game()->isConsentPromptPending);
    EXPECT_TRUE(store()->getBoolForKey("show_terms", false));
    EXPECT_TRUE(store()->getBoolForKey("consent_dialog_shown", false));
    PCNotifyConsent(0);
    EXPECT_EQ(DesktopPlatform::adConsent(), 0);
    PCNotifyConsent(1);
    EXPECT_EQ(DesktopPlatform::adConsent(), 1);

    // Both flags are put back by hand while consent_dialog_shown stays true. If the second start
    // asked again, one of them would turn true.
    game()->isConsentPromptPending = false;
    store()->setBoolForKey("show_terms", false);
    side.start();
    eng::MainQueue::drain();
    EXPECT_FALSE(game()->isConsentPromptPending);
    EXPECT_FALSE(store()->getBoolForKey("show_terms", true));
}

TEST_F(DesktopSide, ShareCopiesAnHttpsLinkAndSaysSo) {
    PCShare("MENU_SHARE");
    const std::string link = DesktopPlatform::lastClipboard();
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // test.
    EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
    EXPECT_NE(link.find(GameConfig::getInstance().storeIdAndroid), std::string::npos);
    auto rec = eng::MessageBox::recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_NE(rec[0].message.find(link), std::string::npos);
}

// The labelled lines of the mail body are turned into query parameters: "COHORT : 7" gives
// cohort=7 and "GAME ID : ab&c" gives gameid=ab%26c. Unescaped, the ampersand would end the value
// at "ab" and begin another parameter.
TEST_F(DesktopSide, SupportOpensTheServersFormWithCohortAndGameId) {
    PCSupportEmail("COHORT : 7\nGAME ID : ab&c\n");
    ASSERT_EQ(eng::OpenUrl::recorded().size(), 1u);
    EXPECT_EQ(eng::OpenUrl::recorded()[0], GameConfig::getInstance().supportUrl + "?cohort=7&gameid=ab%26c");
}

TEST_F(DesktopSide, MyDataExportsTheSettingsAndTheAnalyticsLog) {
    store()->setIntegerForKey("coins", 321);
    // Stored only to prove that it is left out. The check below searches the raw text of the file,
    // so it would be found under any key.
    store()->setStringForKey("sync_access_token", "s3cret-token");
    store()->flush();
    PCTrackEvent("Menu Open", "");
    PCRequestData();
    const std::string path = data + "my-data.json";
    std::ifstream f(path);
    ASSERT_TRUE(f.good());
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    rapidjson::Document d;
    d.Parse(text.c_str());
    ASSERT_FALSE(d.HasParseError());
    EXPECT_EQ(d["settings"]["coins"].GetInt(), 321);
    EXPECT_EQ(text.find("s3cret-token"), std::string::npos);
    ASSERT_TRUE(d["analytics"].IsArray());
    // Must be fatal: Size() is unsigned, and the index of the last entry below would wrap around
    // on an empty array.
    ASSERT_GE(d["analytics"].Size(), 1u);
    // Looks at the last entry, so events logged earlier do not disturb the check.
    EXPECT_STREQ(d["analytics"][d["analytics"].Size() - 1]["name"].GetString(), "Menu Open");
    auto rec = eng::MessageBox::recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_NE(rec[0].message.find(path), std::string::npos);
    // Signed out: the account page is not opened.
    EXPECT_TRUE(eng::OpenUrl::recorded().empty());
}

TEST_F(DesktopSide, UpdateCheckReadsTheVersionDocument) {
    fixture::Server& s = startServer(false);
    s.route("/version.json", {200, "application/json",
                              R"({"version":"999.0.0","minimum":"998.0","url":"https://127.0.0.1:1/release"})"});
    // Nothing has been fetched yet, so the answer starts as no.
    EXPECT_FALSE(PCIsUpdateAvailable());
    // This only starts the request; the answer changes once settle() has let the reply arrive.
    ASSERT_TRUE(side.checkForUpdate());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(PCIsUpdateAvailable());
    EXPECT_EQ(GameConfig::getInstance().updateUrl, "https://127.0.0.1:1/release");

    // Setting the same path again replaces the page, so the next check sees an older version,
    // 0.0.1, and the answer goes back to no.
    s.route("/version.json", {200, "application/json", R"({"version":"0.0.1","minimum":"0.0.1"})"});
    side.checkForUpdate();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(PCIsUpdateAvailable());
    // A document that is missing leaves the answer as it was.
    s.route("/version.json", {404, "text/plain", ""});
    side.checkForUpdate();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(PCIsUpdateAvailable());
}
