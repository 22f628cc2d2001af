// DeviceSignInTest.cpp: the desktop's device sign-in against tavora-server running in this
// process over TLS: each way a sign-in ends, what the player is told, and the kept login.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/OpenUrl.h"
#include "platform/DesktopPlatform.h"
#include "platform/DeviceSignIn.h"
#include "server/core/Accounts.h"
#include "server/core/Crypto.h"
#include "server/core/DeviceAuth.h"
#include "server/core/StorageOpen.h"
#include "sync/SyncHelper.h"
#include "tests/app/GameTestEnv.h"
#include "tests/server/TlsTestServer.h"

namespace fs = std::filesystem;
using Outcome = DeviceSignIn::Outcome;

namespace {

// Gives each test its own TLS server, storage and account, with the game configured to reach it.
// The members are public because the EndCase functions work on the fixture from outside the class.
class SignIn : public GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(srv::cryptoInit());
        ASSERT_TRUE(ca.ok());
        std::string error;
        store = srv::openStorage("", data, 1, &error);
        ASSERT_TRUE(store) << error;
        // The clock reads serverAhead at each call, so a test can age the server's codes while the
        // server is running, without touching the game's clock.
        ctx = std::make_unique<srv::ServerContext>(
            srv::ServerContext{*store, {}, [this] { return srv::systemNowMs() + serverAhead; }});
        ctx->cfg.devicePollSeconds = 1;
        ctx->cfg.keepAliveSeconds = 1;
        server = std::make_unique<srvtest::RunningServer>(*ctx, ca.cert(), ca.key());
        ASSERT_GT(server->port(), 0);
        // The address comes from the running server, so the base URL and the game's config.json
        // can only be filled in after it has started.
        ctx->cfg.baseUrl = base();
        std::ofstream(data + "config.json") << R"({"ca_file":")" << ca.ca() << R"(","game_server_url":")" << base()
                                            << R"("})";
        // The settings must be loaded after config.json is written and before configureHttp, which
        // applies them to the shared HTTP client.
        ASSERT_TRUE(GameConfig::getInstance().load());
        GameConfig::getInstance().configureHttp();
        // The recorded links outlive a test. An old one would end the wait for a new page at once,
        // and userCode() could then return an old code.
        eng::OpenUrl::clearRecorded();
        account = srv::signUp(*ctx, "desk@example.org", "a long password", "127.0.0.1").uid;
        ASSERT_FALSE(account.empty());
    }
    // The HTTP client is shared by the whole process, so its CA file and strict prefixes are
    // cleared for the next test. Resetting the server again is harmless when a test has already
    // stopped it.
    void TearDown() override {
        server.reset();
        eng::HttpClient::getInstance().setCaFile("");
        eng::HttpClient::getInstance().setStrictPrefixes({});
        GameTest::TearDown();
    }

    std::string base() const { return server->url("/"); }
    // Takes everything after "code=" in the newest link, so the code has to be the link's last
    // part: in "x?code=AB12" the match is at 2 and the text from 7 is "AB12". Call it only once a
    // page has been recorded, since back() needs a non-empty list.
    std::string userCode() const {
        const std::string link = eng::OpenUrl::recorded().back();
        return link.substr(link.find("code=") + 5);
    }
    // Runs the game's clock (its polls are scheduled on it) until pred holds.
    bool runUntil(const std::function<bool()>& pred, double stepSeconds = 0.25) {
        return srvtest::pumpUntil([&] {
            // The scheduler and the wall clock move by the same step, so polls and the code's
            // lifetime stay in line: 40 turns at the default step are 10 seconds of game time,
            // however long they really take. The server's clock doesn't follow.
            eng::Director::getInstance()->getScheduler()->update(static_cast<float>(stepSeconds));
            eng::Clock::getInstance().setWallTime(eng::Clock::getInstance().wallTime() + stepSeconds);
            return pred();
        });
    }

    srvtest::TestCa ca;
    std::unique_ptr<srv::Storage> store;
    std::unique_ptr<srv::ServerContext> ctx;
    std::unique_ptr<srvtest::RunningServer> server;
    // Milliseconds added to the server's time only.
    int64_t serverAhead = 0;
    std::string account;
};

struct EndCase {
    const char* name;
    // What happens in the browser (or to time) once the link page is open.
    std::function<void(SignIn&)> meanwhile;
    Outcome outcome;
};

}  // namespace

// Each case starts a sign-in, waits for the link page, lets meanwhile act as the browser or the
// passing of time, then runs the game's clock until the callback reports an outcome.
TEST_F(SignIn, EachWayASignInEndsIsReportedAndOnlyAnApprovalKeepsALogin) {
    const EndCase cases[] = {
        {"approved", [](SignIn& t) { ASSERT_TRUE(srv::approveUserCode(*t.ctx, t.userCode(), t.account)); },
         Outcome::SignedIn},
        {"refused in the browser", [](SignIn& t) { ASSERT_TRUE(srv::denyUserCode(*t.ctx, t.userCode())); },
         Outcome::Denied},
        {"expired on the server", [](SignIn& t) { t.serverAhead = t.ctx->cfg.deviceCodeMs + 1000; },
         Outcome::Expired},
        // Nobody answers for longer than the code lives: the game stops asking by itself.
        {"left unconfirmed",
         [](SignIn&) { eng::Clock::getInstance().setWallTime(eng::Clock::getInstance().wallTime() + 601); },
         Outcome::Expired},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so what an earlier one left is undone first: a server clock
        // moved ahead would expire the next code, and a login kept by the approved case could be
        // mistaken for one kept by a refused case.
        serverAhead = 0;
        DeviceSignIn::forget();
        eng::OpenUrl::clearRecorded();
        DeviceSignIn signIn;
        std::optional<Outcome> got;
        std::string uid, atkn;
        signIn.start(base(), [&](Outcome o, const std::string& u, const std::string& t) {
            got = o;
            uid = u;
            atkn = t;
        });
        // meanwhile may call userCode(), which needs a recorded link, so the page must be open
        // before going on.
        ASSERT_TRUE(srvtest::pumpUntil([] { return !eng::OpenUrl::recorded().empty(); }));
        EXPECT_EQ(signIn.link(), eng::OpenUrl::recorded().back());
        // A failed ASSERT in here leaves only the case's own function; the loop still goes on to
        // wait for an outcome.
        c.meanwhile(*this);
        ASSERT_TRUE(runUntil([&] { return got.has_value(); }));
        EXPECT_EQ(*got, c.outcome);
        EXPECT_FALSE(signIn.active());
        std::string keptUid, keptAtkn;
        const bool kept = DeviceSignIn::loadSaved(keptUid, keptAtkn);
        EXPECT_EQ(kept, c.outcome == Outcome::SignedIn);
        if (c.outcome == Outcome::SignedIn) {
            EXPECT_EQ(uid, account);
            EXPECT_EQ(keptAtkn, atkn);
            // Tokens are looked up by their SHA-256 hash, so finding this one shows that the
            // server issued what the player was given. The plain system time fits because
            // serverAhead is 0 in this case.
            EXPECT_TRUE(store->findToken("access", srv::sha256Hex(atkn), srv::systemNowMs()));
        } else {
            EXPECT_TRUE(uid.empty() && atkn.empty());
            EXPECT_FALSE(DeviceSignIn::failureMessage(c.outcome).empty());
        }
        EXPECT_EQ(eng::OpenUrl::recorded().size(), 1u) << "one page per sign-in";
    }
}

TEST_F(SignIn, ALinkThatLeavesTheServerIsNeverOpened) {
    // Changed after SetUp, so the game still asks the real server while the server's own base URL
    // names another host.
    ctx->cfg.baseUrl = "https://elsewhere.example/";
    DeviceSignIn signIn;
    std::optional<Outcome> got;
    signIn.start(base(), [&](Outcome o, const std::string&, const std::string&) { got = o; });
    // The game's clock isn't stepped here: the outcome has to come from the first answer, not from
    // a later poll or an expiry.
    ASSERT_TRUE(srvtest::pumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, Outcome::Unreachable);
    EXPECT_TRUE(eng::OpenUrl::recorded().empty());
}

TEST_F(SignIn, AFailedLoginTellsThePlayerAndLeavesTheGameSignedOut) {
    DesktopPlatform desktop;
    desktop.connectFB();
    ASSERT_TRUE(srvtest::pumpUntil([] { return !eng::OpenUrl::recorded().empty(); }));
    EXPECT_TRUE(desktop.signIn().active());
    ASSERT_TRUE(srv::denyUserCode(*ctx, userCode()));
    // The refusal is learnt by polling, so the game's clock has to run, unlike in the wait for the
    // page above.
    ASSERT_TRUE(runUntil([&] { return !desktop.signIn().active(); }));
    const auto shown = eng::MessageBox::recorded();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Log in");
    EXPECT_EQ(shown[0].message, DeviceSignIn::failureMessage(Outcome::Denied));
    EXPECT_FALSE(desktop.isFBConnected());
    EXPECT_FALSE(MpbGame::getInstance()->isFBLogined());
    EXPECT_EQ(SyncHelper::getInstance()->getFbId(), "");

    // With the server gone the player hears so at once, not after the code's lifetime.
    eng::MessageBox::clearRecorded();
    // From here on base() must not be called, as it reads the server's address through this
    // pointer.
    server.reset();
    desktop.connectFB();
    // Waiting without stepping the game's clock is what shows that the failure doesn't depend on a
    // timeout in game time.
    ASSERT_TRUE(srvtest::pumpUntil([&] { return !desktop.signIn().active(); }));
    ASSERT_EQ(eng::MessageBox::recorded().size(), 1u);
    EXPECT_EQ(eng::MessageBox::recorded()[0].message, DeviceSignIn::failureMessage(Outcome::Unreachable));
}

TEST_F(SignIn, AKeptLoginIsResumedAtStartWithoutTheBrowser) {
    DesktopPlatform desktop;
    desktop.resumeKeptLogin();
    eng::MainQueue::drain();
    EXPECT_FALSE(MpbGame::getInstance()->isFBLogined()) << "nothing kept, nothing reported";

    // The server never issued this token, yet one drain of the main queue is enough for the game
    // to count as logged in: resuming relies on the kept pair and doesn't wait for the server to
    // confirm it.
    ASSERT_TRUE(DeviceSignIn::save(account, std::string(64, 'a')));
    desktop.resumeKeptLogin();
    EXPECT_FALSE(MpbGame::getInstance()->isFBLogined()) << "reported from the main queue, not during start";
    eng::MainQueue::drain();
    EXPECT_TRUE(MpbGame::getInstance()->isFBLogined());
    EXPECT_EQ(SyncHelper::getInstance()->getFbId(), account);
    EXPECT_TRUE(eng::OpenUrl::recorded().empty());
}
