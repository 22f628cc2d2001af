// GameConnectionTest.cpp: the game's side of the connection: the CA file from the game
// configuration, strict API addresses, and headless downloads that really reach the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/OpenUrl.h"
#include "platform/DesktopPlatform.h"
#include "platform/DeviceSignIn.h"
#include "server/core/Accounts.h"
#include "server/core/DeviceAuth.h"
#include "server/core/Router.h"
#include "platform/PlatformCalls.h"
#include "server/core/Crypto.h"
#include "server/core/StorageOpen.h"
#include "tests/app/GameTestEnv.h"
#include "tests/server/TlsTestServer.h"

namespace fs = std::filesystem;
using srvtest::fetch;

namespace {

class GameConnection : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(srv::cryptoInit());
        ASSERT_TRUE(ca.ok());
        std::string error;
        store = srv::openStorage("", data, 1, &error);
        ASSERT_TRUE(store) << error;
        ctx = std::make_unique<srv::ServerContext>(srv::ServerContext{*store, {}, srv::systemNowMs});
        ctx->cfg.contentDir = root + "content";
        ctx->cfg.testFaults = true;
        ctx->cfg.keepAliveSeconds = 1;
        fs::create_directories(ctx->cfg.contentDir + "/store/main-puzzle/categories");
        std::ofstream(ctx->cfg.contentDir + "/store/main-puzzle/categories/80s.zip", std::ios::binary)
            << std::string(70000, 'q');
        server = std::make_unique<srvtest::RunningServer>(*ctx, ca.cert(), ca.key());
        ASSERT_GT(server->port(), 0);
        fs::create_directories(data + "server");
        fs::copy_file(ca.ca(), data + "server/ca.pem");
        const std::string base = server->url("/");
        std::ofstream(data + "config.json") << R"({"ca_file":"server/ca.pem","game_server_url":")" << base
                                            << R"(","content_store_url":")" << base << R"(store/"})";
        ASSERT_TRUE(GameConfig::getInstance().load());
        GameConfig::getInstance().configureHttp();
    }
    void TearDown() override {
        platform().setDownloadForwarder(nullptr);
        server.reset();
        eng::HttpClient::getInstance().setCaFile("");
        eng::HttpClient::getInstance().setStrictPrefixes({});
        GameTest::TearDown();
    }

    srvtest::TestCa ca;
    std::unique_ptr<srv::Storage> store;
    std::unique_ptr<srv::ServerContext> ctx;
    std::unique_ptr<srvtest::RunningServer> server;
};

}  // namespace

TEST_F(GameConnection, CaFileOfTheConfigurationReachesTheHttpClient) {
    EXPECT_EQ(GameConfig::getInstance().caFilePath(), data + "server/ca.pem");
    EXPECT_EQ(eng::HttpClient::getInstance().getCaFile(), data + "server/ca.pem");
    GameConfig::getInstance().applyJson(R"({"ca_file":"/etc/tavora/ca.pem"})");
    EXPECT_EQ(GameConfig::getInstance().caFilePath(), "/etc/tavora/ca.pem");
    GameConfig::getInstance().resetToDefaults();
    EXPECT_EQ(GameConfig::getInstance().gameServerUrl, "https://127.0.0.1:8765/");
    EXPECT_EQ(GameConfig::getInstance().timeServiceUrl, "https://127.0.0.1:8765/time");
    EXPECT_EQ(GameConfig::getInstance().emailServiceUrl, "https://127.0.0.1:8765/api/addEmail");
    EXPECT_EQ(GameConfig::getInstance().contentServerUrl, "https://127.0.0.1:8765/content/");
    EXPECT_EQ(GameConfig::getInstance().contentStoreUrl, "https://127.0.0.1:8765/store/");
}

TEST_F(GameConnection, ApiAddressesDoNotFollowRedirects) {
    eng::HttpRequest arm;
    arm.method = eng::HttpRequest::Method::POST;
    arm.url = server->url("/test/fault");
    arm.body = "kind=redirect&path=%2Fengine%2Frun.php&count=1";
    ASSERT_EQ(fetch(arm)->statusCode, 200);
    eng::HttpRequest api;
    api.method = eng::HttpRequest::Method::POST;
    api.url = GameConfig::getInstance().gameServerUrl + "engine/run.php";
    api.body = "action=initmobile&uid=x&atkn=y";
    auto r = fetch(api);
    ASSERT_TRUE(r && r->succeeded) << (r ? r->error : "");
    EXPECT_EQ(r->statusCode, 302);  // handed back as it is, never followed
}

TEST_F(GameConnection, HeadlessDownloadsAreRecordedAndReallyFetched) {
    DesktopPlatform desktop;
    platform().setDownloadForwarder(&desktop);
    setPlatformSide(&platform());
    const std::string dest = data + "fetched-80s.zip";
    PCDownloadFileFromAWS("main-puzzle/categories/80s.zip", dest.c_str());
    ASSERT_EQ(platform().count("downloadFileFromAWS"), 1);
    EXPECT_EQ(platform().lastArgs("downloadFileFromAWS"),
              (std::vector<std::string>{"main-puzzle/categories/80s.zip", dest}));
    ASSERT_TRUE(srvtest::pumpUntil([&] { return eng::MainQueue::tasksInFlight() == 0 && fs::exists(dest); }));
    EXPECT_EQ(fs::file_size(dest), 70000u);
}

TEST_F(GameConnection, DesktopSignInLinksThroughTheBrowserAndReportsTheLogin) {
    ctx->cfg.baseUrl = server->url("/");
    ctx->cfg.devicePollSeconds = 1;
    DesktopPlatform desktop;
    eng::OpenUrl::clearRecorded();
    EXPECT_FALSE(desktop.isFBConnected());
    desktop.connectFB();
    ASSERT_TRUE(srvtest::pumpUntil([] { return !eng::OpenUrl::recorded().empty(); }));
    const std::string link = eng::OpenUrl::recorded().back();
    ASSERT_EQ(link.rfind(server->url("/link?code="), 0), 0u) << link;
    // The player signs up and approves the code in the browser (the pages have their own test).
    auto account = srv::signUp(*ctx, "desk@example.org", "a long password", "127.0.0.1");
    ASSERT_EQ(account.status, srv::SignIn::Ok);
    ASSERT_TRUE(srv::approveUserCode(*ctx, link.substr(link.find("code=") + 5), account.uid));
    // Polls run on the game's scheduler.
    ASSERT_TRUE(srvtest::pumpUntil([&] {
        eng::Director::getInstance()->getScheduler()->update(0.25f);
        eng::Clock::getInstance().setWallTime(eng::Clock::getInstance().wallTime() + 0.25);
        return MpbGame::getInstance()->isFBLogined();
    }));
    std::string uid, atkn;
    ASSERT_TRUE(DeviceSignIn::loadSaved(uid, atkn));
    EXPECT_EQ(uid, account.uid);
    EXPECT_TRUE(desktop.isFBConnected());
    struct stat st {};
    ASSERT_EQ(::stat((data + "account.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);  // the token is readable by its owner only
    EXPECT_TRUE(store->findToken("access", srv::sha256Hex(atkn), srv::systemNowMs()));
    // Logout ends the token on the server and forgets it here.
    desktop.fbLogout();
    EXPECT_FALSE(desktop.isFBConnected());
    ASSERT_TRUE(srvtest::pumpUntil([&] { return !store->findToken("access", srv::sha256Hex(atkn), srv::systemNowMs()); }));
}

TEST_F(GameConnection, SupportOpensThePrefilledFormAndTheVersionDocumentAsksForUpdates) {
    ctx->cfg.minimumVersion = "999.0";
    GameConfig::getInstance().applyJson("{\"support_url\":\"" + server->url("/support") + "\",\"version_url\":\"" +
                                        server->url("/version.json") + "\"}");
    DesktopPlatform desktop;
    eng::OpenUrl::clearRecorded();
    desktop.supportEmail("COHORT : 3\nGAME ID : tv&x y\n");
    ASSERT_EQ(eng::OpenUrl::recorded().size(), 1u);
    EXPECT_EQ(eng::OpenUrl::recorded()[0], server->url("/support?cohort=3&gameid=tv%26x%20y"));
    // The page the link opens shows both values.
    srv::Request rq;
    rq.method = "GET";
    rq.path = "/support";
    rq.query = {{"cohort", "3"}, {"gameid", "tv&x y"}};
    EXPECT_NE(srv::route(*ctx, nullptr, rq).body.find("value=\"tv&amp;x y\""), std::string::npos);

    EXPECT_FALSE(desktop.isUpdateAvailable());
    desktop.checkForUpdate();
    ASSERT_TRUE(srvtest::pumpUntil([&] { return desktop.isUpdateAvailable(); }));
    EXPECT_LT(DesktopPlatform::compareVersions("0.1.0", "0.1.1"), 0);
    EXPECT_GT(DesktopPlatform::compareVersions("1.10", "1.9.3"), 0);
    EXPECT_EQ(DesktopPlatform::compareVersions("2.0", "2.0.0"), 0);
}
