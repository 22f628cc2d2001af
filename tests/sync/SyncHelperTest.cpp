// SyncHelperTest.cpp: the cloud save against tavora-server's HTTP layer over TLS in this
// process, with two installations (two data folders) taking turns, as two phones would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "content/RemoteCategoryHelper.h"
#include "daily/DailyQuizHelper.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "platform/PlatformBridge.h"
#include "server/core/Accounts.h"
#include "server/core/Crypto.h"
#include "server/core/StorageOpen.h"
#include "sync/SyncHelper.h"
#include "tests/app/GameTestEnv.h"
#include "tests/server/TlsTestServer.h"

namespace fs = std::filesystem;

namespace {

// Ten levels of four words: 1 across, 2 down, 3 across, 4 down.
std::string levelFile() {
    std::string out = "[";
    for (int l = 0; l < 10; ++l) {
        if (l) out += ",";
        out += R"([{"number":1,"orientation":"across","word":"AB"},{"number":2,"orientation":"down","word":"CD"},)"
               R"({"number":3,"orientation":"across","word":"EF"},{"number":4,"orientation":"down","word":"GH"}])";
    }
    return out + "]";
}

class CloudSave : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(srv::cryptoInit());
        ASSERT_TRUE(ca.ok());
        std::string error;
        serverStore = srv::openStorage("", root, 1, &error);
        ASSERT_TRUE(serverStore) << error;
        ctx = std::make_unique<srv::ServerContext>(srv::ServerContext{*serverStore, {}, srv::systemNowMs});
        ctx->cfg.testFaults = true;
        ctx->cfg.keepAliveSeconds = 1;
        server = std::make_unique<srvtest::RunningServer>(*ctx, ca.cert(), ca.key());
        ASSERT_GT(server->port(), 0);
        writeLevels("80s", levelFile());
        writeLevels("food", levelFile());
        for (int i = 0; i < 2; ++i) {
            dirs[i] = root + "device" + std::to_string(i) + "/";
            fs::create_directories(dirs[i] + "server");
            fs::copy_file(ca.ca(), dirs[i] + "server/ca.pem");
            std::ofstream(dirs[i] + "config.json")
                << R"({"ca_file":"server/ca.pem","game_server_url":")" << server->url("/") << R"("})";
        }
        auto r = srv::signUp(*ctx, "player@example.org", "a long password", "127.0.0.1");
        ASSERT_EQ(r.status, srv::SignIn::Ok);
        uid = r.uid;
        atkn = srv::issueAccessToken(*ctx, uid);
        use(0);
    }
    void TearDown() override {
        SyncHelper::getInstance()->reset();
        server.reset();
        eng::HttpClient::getInstance().setCaFile("");
        eng::HttpClient::getInstance().setStrictPrefixes({});
        GameTest::TearDown();
    }

    // The program starts on installation i (its data folder and settings).
    void use(int i) {
        pump([] { return eng::HttpClient::getInstance().pendingCount() == 0; });
        store()->close();
        eng::FileUtils::getInstance()->setWritablePath(dirs[i]);
        ASSERT_TRUE(store()->open(dirs[i] + "settings.db"));
        SyncHelper::getInstance()->reset();
        PuzzleHelper::destroyInstance();
        MpbGame::destroyInstance();
        if (!store()->getBoolForKey("test_installed", false)) {
            // Besides the starting categories, this install has bought two.
            PuzzleHelper::getInstance()->setCategoryUnlocked("80s");
            PuzzleHelper::getInstance()->setCategoryUnlocked("food");
            store()->setBoolForKey("test_installed", true);
            store()->flush();
        }
        RemoteCategoryHelper::getInstance()->reset();
        ASSERT_TRUE(GameConfig::getInstance().load());
        GameConfig::getInstance().configureHttp();
        // The downloadable catalogue falls back to the copy on disk (none here).
        for (int n = 0; n < 3; ++n) RemoteCategoryHelper::getInstance()->handleDownloadStatus("category-metadata.json", false);
        events.clear();
        device = i;
    }

    // Runs the main queue and the scheduler (0.25 s a turn) until pred holds.
    template <class Pred>
    bool pump(Pred pred, double seconds = 20) {
        return srvtest::pumpUntil([&] {
            eng::Director::getInstance()->getScheduler()->update(0.25f);
            return pred();
        }, seconds);
    }
    void settle() {
        for (int i = 0; i < 8; ++i) {
            pump([] { return eng::HttpClient::getInstance().pendingCount() == 0; });
            eng::MainQueue::drain();
            eng::Director::getInstance()->getScheduler()->update(0.25f);
        }
    }
    void signIn() {
        handleFBAuthParams(R"({"uid":")" + uid + R"(","atkn":")" + atkn + R"("})");
        settle();
    }
    srv::GameState serverState() { return *serverStore->loadState(uid); }
    rapidjson::Document serverCats() {
        rapidjson::Document d;
        d.Parse(serverState().cats.c_str());
        return d;
    }
    // Solves word w of the current level of a category as the grid does.
    void solve(const std::string& cat, const std::vector<int>& words) {
        SyncHelper* s = SyncHelper::getInstance();
        ASSERT_TRUE(s->loadJSONCategory(cat));
        const int level = PuzzleHelper::getInstance()->getLevel(cat);
        const int f = PuzzleHelper::getInstance()->getGeneratedRandLevelsOrder(cat)[level];
        std::vector<bool> solved = s->getWordSolveStatus(cat, level, f);
        for (int w : words) solved[w] = true;
        s->saveProgress(cat, level, f, solved);
        s->syncGameState(false);
    }
    void arm(const std::string& kind, int count = 1, int ms = 0) {
        eng::HttpRequest r;
        r.method = eng::HttpRequest::Method::POST;
        r.url = server->url("/test/fault");
        r.body = "kind=" + kind + "&path=/engine/run.php&count=" + std::to_string(count) + "&ms=" + std::to_string(ms);
        auto got = srvtest::fetch(r);
        ASSERT_TRUE(got && got->statusCode == 200) << kind;
    }

    srvtest::TestCa ca;
    std::unique_ptr<srv::Storage> serverStore;
    std::unique_ptr<srv::ServerContext> ctx;
    std::unique_ptr<srvtest::RunningServer> server;
    std::string dirs[2];
    int device = 0;
    std::string uid, atkn;
};

TEST_F(CloudSave, FreshInstallOnAnEmptyAccountUploadsOnceWithQuizzesThenOrdinaryUploads) {
    store()->setIntegerForKey("daily_quiz_status_20231110", 2);
    store()->setIntegerForKey("daily_quiz_status_20231111", 1);
    SyncHelper* s = SyncHelper::getInstance();
    EXPECT_FALSE(s->syncGameState(false));  // not signed in: nothing goes out
    signIn();
    ASSERT_TRUE(s->isGameSynced());
    EXPECT_EQ(countEvents(LOBBY_RELOAD_NOTIFICATION), 1);
    srv::GameState st = serverState();
    EXPECT_GT(st.lts, 0);
    EXPECT_EQ(st.coins, MpbGame::getInstance()->getCoins());
    EXPECT_EQ(st.dqz, R"({"20231110":1,"20231111":0})");
    auto cats = serverCats();
    ASSERT_TRUE(cats.IsObject());
    EXPECT_TRUE(cats.HasMember("80s"));
    EXPECT_FALSE(cats.HasMember("social"));  // locked: not signed in to the social network
    EXPECT_EQ(cats["80s"]["li"].GetInt(), 0);

    // Ordinary uploads and reports now go out; the lobby is not reloaded again.
    solve("80s", {0, 1});
    settle();
    cats = serverCats();
    EXPECT_EQ(cats["80s"]["ld"]["a"].Size(), 1u);
    EXPECT_EQ(cats["80s"]["ld"]["d"].Size(), 1u);
    EXPECT_EQ(st.dqz, serverState().dqz);
    MpbGame::getInstance()->setCoins(MpbGame::getInstance()->getCoins() - 5);
    EXPECT_TRUE(s->updateCoins(-5));
    settle();
    EXPECT_EQ(serverState().coins, st.coins - 5);
    EXPECT_FALSE(s->getSyncActionProcessing());
    EXPECT_EQ(countEvents(LOBBY_RELOAD_NOTIFICATION), 0 + 1);
}

TEST_F(CloudSave, SecondInstallGetsTheChoiceWithNoRequestBeforeItAndBothChoicesWork) {
    solve("80s", {0, 1, 2});
    MpbGame::getInstance()->setCoins(700);
    signIn();
    const srv::GameState first = serverState();

    use(1);
    MpbGame::getInstance()->setCoins(33);
    PuzzleHelper::getInstance()->setCategoryLocked("food");
    signIn();
    SyncHelper* s = SyncHelper::getInstance();
    EXPECT_TRUE(s->isSyncOptionEnabled());
    EXPECT_EQ(countEvents(LOBBY_RELOAD_NOTIFICATION), 1);
    EXPECT_EQ(serverState().version, first.version);  // nothing was written
    // Play before the choice uploads nothing either.
    EXPECT_FALSE(s->syncGameState(false));
    EXPECT_FALSE(s->updateCoins(3));
    auto fig = s->getConflictMapData();
    EXPECT_EQ(fig["new-coins"], 33);
    EXPECT_EQ(fig["existing-coins"], 700);
    EXPECT_EQ(fig["existing-unlocks"], 4);
    EXPECT_EQ(fig["new-unlocks"], 3);

    // "Existing": the server's progress replaces this device's.
    s->restoreGameState();
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 700);
    EXPECT_FALSE(PuzzleHelper::getInstance()->isCategoryLocked("food"));
    ASSERT_TRUE(s->loadJSONCategory("80s"));
    const int f = PuzzleHelper::getInstance()->getGeneratedRandLevelsOrder("80s")[0];
    EXPECT_EQ(s->getWordSolveStatus("80s", 0, f), (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(s->isGameSynced());
    EXPECT_FALSE(s->isSyncOptionEnabled());
    EXPECT_EQ(s->getLastChangedTimeStamp(), first.lts);

    // A third install chooses "New": its own state goes up.
    fs::remove_all(dirs[1]);
    fs::create_directories(dirs[1] + "server");
    fs::copy_file(ca.ca(), dirs[1] + "server/ca.pem");
    std::ofstream(dirs[1] + "config.json") << R"({"ca_file":"server/ca.pem","game_server_url":")" << server->url("/")
                                           << R"("})";
    use(1);
    MpbGame::getInstance()->setCoins(12);
    signIn();
    ASSERT_TRUE(s->isSyncOptionEnabled());
    EXPECT_TRUE(s->syncGameState(true));
    settle();
    EXPECT_EQ(serverState().coins, 12);
    EXPECT_TRUE(s->isGameSynced());
    EXPECT_FALSE(s->isSyncOptionEnabled());
}

TEST_F(CloudSave, NewerDeviceUploadsOlderDeviceRestoresEvenWithItsClockAnHourBehind) {
    signIn();
    use(1);
    signIn();
    SyncHelper::getInstance()->restoreGameState();  // the second install keeps the account's state
    settle();
    // Device 1's clock is an hour behind; its change still counts as the newest.
    eng::Clock::getInstance().setWallTime(eng::Clock::getInstance().wallTime() - 3600);
    solve("80s", {3});
    settle();
    const int64_t lts = serverState().lts;
    EXPECT_EQ(SyncHelper::getInstance()->getLastChangedTimeStamp(), lts);

    eng::Clock::getInstance().setWallTime(eng::Clock::getInstance().wallTime() + 3600);
    use(0);
    signIn();  // older: restores what device 1 did
    ASSERT_TRUE(SyncHelper::getInstance()->loadJSONCategory("80s"));
    const int f = PuzzleHelper::getInstance()->getGeneratedRandLevelsOrder("80s")[0];
    EXPECT_EQ(SyncHelper::getInstance()->getWordSolveStatus("80s", 0, f), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(serverState().lts, lts);  // a restore uploads nothing

    // Now device 0 is newer: it uploads on the next sign-in.
    solve("80s", {0});
    use(0);
    signIn();
    EXPECT_GT(serverState().lts, lts);
    EXPECT_EQ(serverCats()["80s"]["ld"]["a"].Size(), 1u);
    EXPECT_EQ(serverCats()["80s"]["ld"]["d"].Size(), 1u);
}

TEST_F(CloudSave, AStaleDeviceIsRefusedThenMergesSoNothingIsLost) {
    signIn();
    const int coins0 = MpbGame::getInstance()->getCoins();
    use(1);
    signIn();
    SyncHelper::getInstance()->restoreGameState();
    settle();
    // Both are signed in; device 1's session saw the state before device 0 writes.
    // (The two take turns in this process, so device 0 writes through the server directly.)
    srvtest::fetch([&] {
        eng::HttpRequest r;
        r.method = eng::HttpRequest::Method::POST;
        r.url = server->url("/engine/run.php");
        r.body = "action=initmobile&uid=" + uid + "&atkn=" + atkn;
        return r;
    }());
    {
        // Device 0 earned 20 coins and finished two words of "food".
        eng::HttpRequest r;
        r.method = eng::HttpRequest::Method::POST;
        r.url = server->url("/engine/run.php");
        r.body = "action=initmobile&uid=" + uid + "&atkn=" + atkn;
        auto got = srvtest::fetch(r);
        ASSERT_TRUE(got);
        auto reply = sync_rules::readInitReply(got->bodyString());
        ASSERT_TRUE(reply);
        sync_rules::SaveState st = reply->state;
        st.coins += 20;
        st.cats["food"].a = {1};
        st.cats["food"].d = {2};
        r.body = sync_rules::formBody({{"action", "syncgame"}, {"uid", uid}, {"stkn", reply->stkn},
                                       {"tstmp", std::to_string(reply->lts + 10)},
                                       {"props", sync_rules::writeProps(st, false)}});
        got = srvtest::fetch(r);
        ASSERT_TRUE(got && sync_rules::replySucceeded(got->bodyString()));
    }
    // Device 1 solves a word of "80s" and spends 5: its upload is refused, it signs in again,
    // merges and uploads both sides' progress.
    MpbGame::getInstance()->setCoins(MpbGame::getInstance()->getCoins() - 5);
    solve("80s", {2});
    settle();
    pump([] { return SyncHelper::getInstance()->isGameSynced(); });
    settle();
    auto cats = serverCats();
    EXPECT_EQ(cats["food"]["ld"]["a"].Size(), 1u);
    EXPECT_EQ(cats["food"]["ld"]["d"].Size(), 1u);
    EXPECT_EQ(cats["80s"]["ld"]["a"].Size(), 1u);
    EXPECT_EQ(serverState().coins, coins0 + 20 - 5);
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), coins0 + 20 - 5);
    ASSERT_TRUE(SyncHelper::getInstance()->loadJSONCategory("food"));
    EXPECT_EQ(SyncHelper::getInstance()->getWordSolveStatus("food", 0, PuzzleHelper::getInstance()->getGeneratedRandLevelsOrder("food")[0]),
              (std::vector<bool>{true, true, false, false}));
}

TEST_F(CloudSave, ServerFaultsApplyNothingAndCrashNothing) {
    signIn();
    ASSERT_TRUE(SyncHelper::getInstance()->isGameSynced());
    solve("80s", {0});
    settle();
    const srv::GameState before = serverState();
    const int coins = MpbGame::getInstance()->getCoins();
    const std::string cats = before.cats;
    struct Case {
        const char* kind;
    } cases[] = {{"drop"}, {"redirect"}, {"notjson"}, {"sxs0"}, {"nodata"}, {"baddata"}, {"status500"}};
    for (const Case& c : cases) {
        use(1);  // a fresh install each time: its sign-in meets the fault
        arm(c.kind, 1);
        MpbGame::getInstance()->setCoins(1);
        handleFBAuthParams(R"({"uid":")" + uid + R"(","atkn":")" + atkn + R"("})");
        eng::MainQueue::drain();
        pump([] { return eng::HttpClient::getInstance().pendingCount() == 0; });
        eng::MainQueue::drain();
        EXPECT_FALSE(SyncHelper::getInstance()->isSyncOptionEnabled()) << c.kind;
        EXPECT_FALSE(SyncHelper::getInstance()->isGameSynced()) << c.kind;
        EXPECT_EQ(MpbGame::getInstance()->getCoins(), 1) << c.kind;
        EXPECT_FALSE(SyncHelper::getInstance()->getSyncActionProcessing()) << c.kind;
        // The retry after the back-off reaches the healthy server: the choice is offered.
        pump([] { return SyncHelper::getInstance()->isSyncOptionEnabled(); });
        EXPECT_TRUE(SyncHelper::getInstance()->isSyncOptionEnabled()) << c.kind;
        fs::remove(dirs[1] + "settings.db");
    }
    // Faults on uploads and reports of a synced device: nothing half-applied, the lobby not held.
    use(0);
    signIn();
    for (const Case& c : cases) {
        arm(c.kind, 1);
        EXPECT_TRUE(SyncHelper::getInstance()->updateCoins(0)) << c.kind;
        pump([] { return !SyncHelper::getInstance()->getSyncActionProcessing(); });
        EXPECT_FALSE(SyncHelper::getInstance()->getSyncActionProcessing()) << c.kind;
        settle();
        // A report without an answer holds further ones until a sign-in learnt its fate.
        pump([] { return SyncHelper::getInstance()->isGameSynced(); });
        settle();
    }
    EXPECT_EQ(serverState().cats, cats);
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), coins);
}

TEST_F(CloudSave, CoinReportsAreCountedOnce) {
    signIn();
    const int start = serverState().coins;
    SyncHelper* s = SyncHelper::getInstance();
    for (int d : {10, -3, 0, 7}) {
        MpbGame::getInstance()->setCoins(MpbGame::getInstance()->getCoins() + d);
        EXPECT_TRUE(s->updateCoins(d));
    }
    settle();
    EXPECT_EQ(serverState().coins, start + 14);
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), start + 14);
    // A report sent twice (a resend by a flaky link) counts once on the server.
    eng::HttpRequest r;
    r.method = eng::HttpRequest::Method::POST;
    r.url = server->url("/engine/run.php");
    auto init = srvtest::fetch([&] {
        eng::HttpRequest q = r;
        q.body = sync_rules::formBody({{"action", "initmobile"}, {"uid", uid}, {"atkn", atkn}});
        return q;
    }());
    auto reply = sync_rules::readInitReply(init->bodyString());
    ASSERT_TRUE(reply);
    r.body = sync_rules::formBody({{"action", "addcoins"}, {"uid", uid}, {"stkn", reply->stkn}, {"tstmp", "1900000000000"},
                                   {"count", "9"}});
    srvtest::fetch(r);
    srvtest::fetch(r);
    EXPECT_EQ(serverState().coins, start + 14 + 9);
}

// The server holds the first of two writes while the second would go through: the device sends
// the second only after the first is answered, so the server carries them out in the order
// they were made. An upload carries the coin total, a report its change, and usecoins stops
// at zero, so any other order counts a change twice, drops one or loses solved words.
TEST_F(CloudSave, WritesAreCarriedOutInTheOrderTheyWereMade) {
    signIn();
    ASSERT_TRUE(SyncHelper::getInstance()->isGameSynced());
    SyncHelper* s = SyncHelper::getInstance();
    auto earn = [&](int delta) {
        MpbGame::getInstance()->setCoins(MpbGame::getInstance()->getCoins() + delta);
        EXPECT_TRUE(s->updateCoins(delta));
    };
    struct Case {
        const char* what;
        std::function<void()> first, second;
    } cases[] = {
        {"a coin report, then an upload holding it", [&] { earn(25); }, [&] { solve("80s", {0}); }},
        {"an upload, then a coin report after it", [&] { solve("80s", {1}); }, [&] { earn(7); }},
        {"an upload, then a later upload", [&] { solve("80s", {2}); }, [&] { solve("80s", {3}); }},
        {"a report, then a spending of more than the server held before it",
         [&] { earn(40); }, [&] { earn(-(MpbGame::getInstance()->getCoins() - 3)); }},
        {"a report, then another and an upload holding both", [&] { earn(5); },
         [&] {
             earn(6);
             solve("food", {0});
         }},
    };
    for (const Case& c : cases) {
        arm("delay", 1, 600);
        c.first();
        c.second();
        EXPECT_TRUE(s->getSyncActionProcessing()) << c.what;
        settle();
        pump([] { return !SyncHelper::getInstance()->getSyncActionProcessing(); });
        settle();
        EXPECT_TRUE(s->isGameSynced()) << c.what;
        EXPECT_EQ(serverState().coins, MpbGame::getInstance()->getCoins()) << c.what;
        EXPECT_TRUE(s->ledger().writes().empty()) << c.what;
    }
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 3 + 5 + 6);
    // The level's four words came one upload each: none was overwritten by an older one.
    auto cats = serverCats();
    EXPECT_EQ(cats["80s"]["ld"]["a"].Size() + cats["80s"]["ld"]["d"].Size(), 4u);
}

// Writes made while one whose answer is lost was on its way do not go out on their own: the
// sign-in that learns what arrived decides, and its upload or merge carries them.
TEST_F(CloudSave, WritesQueuedBehindALostAnswerAreCarriedByTheNextSignIn) {
    signIn();
    ASSERT_TRUE(SyncHelper::getInstance()->isGameSynced());
    SyncHelper* s = SyncHelper::getInstance();
    for (const char* fault : {"lostreply", "drop"}) {
        arm(fault);
        for (int delta : {25, 5}) {
            MpbGame::getInstance()->setCoins(MpbGame::getInstance()->getCoins() + delta);
            EXPECT_TRUE(s->updateCoins(delta)) << fault;
        }
        solve("80s", {1});
        pump([] { return !SyncHelper::getInstance()->getSyncActionProcessing(); });
        EXPECT_FALSE(s->isGameSynced()) << fault;
        pump([] { return SyncHelper::getInstance()->isGameSynced(); });
        settle();
        EXPECT_EQ(serverState().coins, MpbGame::getInstance()->getCoins()) << fault;
        EXPECT_EQ(serverCats()["80s"]["ld"]["d"].Size(), 1u) << fault;
        EXPECT_TRUE(s->ledger().writes().empty()) << fault;
    }
}

// The program ends before a coin report is answered; the next run asks the server whether it
// arrived, and the balance there counts it exactly once either way.
TEST_F(CloudSave, ACoinReportWithoutAnAnswerCountsOnceAfterARestart) {
    signIn();
    ASSERT_TRUE(SyncHelper::getInstance()->isGameSynced());
    int want = serverState().coins;
    struct Case {
        const char* fault;
        const char* what;
    } cases[] = {
        {"lostreply", "carried out, its answer lost"},
        {"drop", "never carried out"},
        {"status500", "answered with a server error"},
    };
    for (const Case& c : cases) {
        arm(c.fault);
        MpbGame::getInstance()->setCoins(MpbGame::getInstance()->getCoins() + 25);
        want += 25;
        ASSERT_TRUE(SyncHelper::getInstance()->updateCoins(25)) << c.what;
        pump([] { return !SyncHelper::getInstance()->getSyncActionProcessing(); });
        EXPECT_FALSE(SyncHelper::getInstance()->isGameSynced()) << c.what;
        EXPECT_FALSE(SyncHelper::getInstance()->updateCoins(1)) << c.what;  // held back meanwhile
        MpbGame::getInstance()->setCoins(MpbGame::getInstance()->getCoins() + 1);
        want += 1;
        use(0);  // ended before its retry: the report waits in the settings store
        ASSERT_EQ(SyncHelper::getInstance()->ledger().unanswered().size(), 1u) << c.what;
        signIn();
        pump([] { return SyncHelper::getInstance()->isGameSynced(); });
        settle();
        EXPECT_EQ(serverState().coins, want) << c.what;
        EXPECT_EQ(MpbGame::getInstance()->getCoins(), want) << c.what;
        EXPECT_TRUE(SyncHelper::getInstance()->ledger().writes().empty()) << c.what;
    }
}

// "New" whose upload landed but whose answer was lost, then "Existing": the server is asked
// again, and what it holds (the "New" state) is what the device keeps.
TEST_F(CloudSave, ExistingAfterANewWhoseAnswerWasLostRestoresWhatTheServerHolds) {
    MpbGame::getInstance()->setCoins(700);
    signIn();
    use(1);
    MpbGame::getInstance()->setCoins(33);
    signIn();
    SyncHelper* s = SyncHelper::getInstance();
    ASSERT_TRUE(s->isSyncOptionEnabled());
    arm("lostreply");
    ASSERT_TRUE(s->syncGameState(true));
    pump([] { return !SyncHelper::getInstance()->getSyncActionProcessing(); });
    ASSERT_FALSE(s->isGameSynced());
    s->cancelUploadRetry();  // the dialog puts the choices back
    EXPECT_TRUE(s->restoreChosen());
    pump([] { return SyncHelper::getInstance()->isGameSynced(); });
    settle();
    EXPECT_EQ(serverState().coins, 33);
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), 33);
    EXPECT_TRUE(s->ledger().writes().empty());
}

// An upload that arrived without an answer, then a coin report from the other device: the
// sign-in learns that the upload is on the server, so its coins are not merged in twice.
TEST_F(CloudSave, AnUploadWhoseAnswerWasLostIsTheBaseOfTheNextMerge) {
    signIn();
    use(1);
    signIn();
    SyncHelper::getInstance()->restoreGameState();
    settle();
    use(0);
    signIn();
    ASSERT_TRUE(SyncHelper::getInstance()->isGameSynced());
    const int start = MpbGame::getInstance()->getCoins();
    // Device 0 has 20 coins the server refused to count; its next upload carries them, and
    // its answer is lost.
    arm("sxs0");
    MpbGame::getInstance()->setCoins(start + 20);
    SyncHelper::getInstance()->updateCoins(20);
    settle();
    ASSERT_TRUE(SyncHelper::getInstance()->isGameSynced());
    arm("lostreply");
    solve("80s", {0});
    pump([] { return !SyncHelper::getInstance()->getSyncActionProcessing(); });
    ASSERT_EQ(serverState().coins, start + 20);

    use(1);
    signIn();  // the server moved: device 1 restores, then earns 7
    ASSERT_TRUE(SyncHelper::getInstance()->isGameSynced());
    MpbGame::getInstance()->setCoins(MpbGame::getInstance()->getCoins() + 7);
    SyncHelper::getInstance()->updateCoins(7);
    settle();

    use(0);
    signIn();
    pump([] { return SyncHelper::getInstance()->isGameSynced(); });
    settle();
    EXPECT_EQ(serverState().coins, start + 27);
    EXPECT_EQ(MpbGame::getInstance()->getCoins(), start + 27);
    EXPECT_EQ(serverCats()["80s"]["ld"]["a"].Size(), 1u);
}

TEST_F(CloudSave, AnotherAccountOnTheSameDeviceHasNoHistoryHereAndLogoutEndsTheSession) {
    solve("80s", {0});
    signIn();
    ASSERT_TRUE(SyncHelper::getInstance()->isGameSynced());
    PCFBLogout();
    EXPECT_FALSE(SyncHelper::getInstance()->isGameSynced());
    EXPECT_TRUE(SyncHelper::getInstance()->getFbId().empty());
    EXPECT_FALSE(SyncHelper::getInstance()->syncGameState(true));

    // A second account that has progress of its own: the choice, not a silent overwrite.
    auto other = srv::signUp(*ctx, "second@example.org", "another long password", "127.0.0.1");
    ASSERT_EQ(other.status, srv::SignIn::Ok);
    const std::string otherToken = srv::issueAccessToken(*ctx, other.uid);
    use(1);
    handleFBAuthParams(R"({"uid":")" + other.uid + R"(","atkn":")" + otherToken + R"("})");
    settle();
    ASSERT_TRUE(SyncHelper::getInstance()->isGameSynced());
    use(0);
    handleFBAuthParams(R"({"uid":")" + other.uid + R"(","atkn":")" + otherToken + R"("})");
    settle();
    EXPECT_TRUE(SyncHelper::getInstance()->isSyncOptionEnabled());
    EXPECT_FALSE(SyncHelper::getInstance()->isGameSynced());
}

}  // namespace
