// SyncApiTest.cpp: the save-sync actions through the router, on the chosen storage backend.
#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "server/core/SqlStorage.h"
#include "tests/server/ServerTestEnv.h"

using namespace srvtest;

namespace {

// Exercises the save rules in process, without sockets, by handing form bodies to run() and
// reading back the reply. The usual path is newPlayer() for a uid and atkn, signInGame() for a
// stkn, then uploads and coin reports made with that stkn. Results are checked in the sxs of the
// reply and in stored state, read either from db or through a new sign-in. The fixture's clock
// stands still until a test moves it, so lifetimes and rate windows can be crossed exactly.
class SyncApi : public ServerFixture {
protected:
    // props is JSON text; form() encodes it, so it may contain '&', '+' or '%'. No wid is sent,
    // which makes this the plain upload without a write id.
    srv::Reply sync(const Player& p, const std::string& stkn, int64_t tstmp, const std::string& props) {
        return run(form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", stkn}, {"tstmp", std::to_string(tstmp)},
                         {"props", props}}));
    }
    // addcoins and usecoins take the same fields, so the action is the one thing that tells adding
    // from spending.
    srv::Reply coins(const Player& p, const std::string& stkn, const char* action, int64_t tstmp, int64_t count) {
        return run(form({{"action", action}, {"uid", p.uid}, {"stkn", stkn}, {"tstmp", std::to_string(tstmp)},
                         {"count", std::to_string(count)}}));
    }
    // The "data" of a fresh initmobile, as text per member.
    rapidjson::Document data(const Player& p) {
        auto rep = run(form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}}));
        auto d = parse(rep.body);
        rapidjson::Document out;
        // A deep copy into out's own allocator, because the parsed reply and its memory are gone
        // when this returns.
        out.CopyFrom(d["data"], out.GetAllocator());
        return out;
    }
    // Writes compact JSON with members and array elements in stored order, so comparisons with
    // literals are exact, order included.
    static std::string text(const rapidjson::Value& v) {
        rapidjson::StringBuffer b;
        rapidjson::Writer<rapidjson::StringBuffer> w(b);
        v.Accept(w);
        return b.GetString();
    }
};

}  // namespace

TEST_F(SyncApi, FreshDatabaseReachesTheLatestSchemaAndReopensWithItsData) {
    EXPECT_EQ(db->schemaVersion(), srv::SqlStorage::latestVersion());
    Player p = newPlayer("keep@example.org");
    // Both holders of the old storage are released before reopening, so the account found
    // afterwards was read from what had been stored.
    db.reset();
    ctx.reset();
    auto again = tdb.open();
    EXPECT_EQ(again->schemaVersion(), srv::SqlStorage::latestVersion());
    ASSERT_TRUE(again->accountByEmail("keep@example.org"));
    EXPECT_EQ(again->accountByEmail("keep@example.org")->uid, p.uid);
}

TEST_F(SyncApi, InitMobileReplyShapeForANewAndAKnownPlayer) {
    Player p = newPlayer();
    auto rep = run(form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}}));
    EXPECT_EQ(rep.status, 200);
    auto d = parse(rep.body);
    ASSERT_TRUE(d.IsObject()) << rep.body;
    EXPECT_EQ(d["sxs"].GetInt(), 1);
    ASSERT_TRUE(d["data"].IsObject());
    // The session token is 64 characters long, and lts 0 below marks an account that has not been
    // written to.
    EXPECT_EQ(std::string(d["data"]["stkn"].GetString()).size(), 64u);
    EXPECT_EQ(d["data"]["lts"].GetInt64(), 0);
    EXPECT_EQ(d["data"]["coins"].GetInt64(), 0);
    EXPECT_TRUE(d["data"]["cats"].IsObject());
    EXPECT_TRUE(d["data"]["dqz"].IsObject());

    std::string stkn = d["data"]["stkn"].GetString();
    // The unsorted list [3,1,2] and the empty "d" are there to show that a record comes back as it
    // was sent, neither reordered nor trimmed.
    ASSERT_EQ(sxs(sync(p, stkn, 1700000001000,
                       R"({"coins":42,"cats":{"80s":{"lo":[3,1,2],"li":1,"ld":{"a":[1],"d":[]}}},"dqz":{"20240105":1}})")),
              1);
    auto known = data(p);
    EXPECT_EQ(known["lts"].GetInt64(), 1700000001000);
    EXPECT_EQ(known["coins"].GetInt64(), 42);
    EXPECT_EQ(text(known["cats"]), R"({"80s":{"lo":[3,1,2],"li":1,"ld":{"a":[1],"d":[]}}})");
    EXPECT_EQ(text(known["dqz"]), R"({"20240105":1})");
    // Each sign-in opens its own session.
    EXPECT_NE(std::string(known["stkn"].GetString()), stkn);
}

TEST_F(SyncApi, InitMobileRefusesTokensThatDoNotBelong) {
    Player p = newPlayer(), q = newPlayer();
    // The first row uses a real token that belongs to q, so a token counts only together with its
    // own uid. All rows get the same reply, which does not tell an unknown uid from a wrong token.
    struct Case {
        const char* what;
        std::string uid, atkn;
    } cases[] = {
        {"another player's token", p.uid, q.atkn},
        {"a made-up token", p.uid, std::string(64, 'a')},
        {"a short token", p.uid, "abc"},
        {"no uid", "", p.atkn},
        {"SQL in the uid", p.uid + "' OR '1'='1", p.atkn},
    };
    for (const auto& c : cases) {
        auto rep = run(form({{"action", "initmobile"}, {"uid", c.uid}, {"atkn", c.atkn}}));
        EXPECT_EQ(rep.body, R"({"sxs":0})") << c.what;
    }
    // Past its lifetime the real token is refused too.
    clock += ctx->cfg.accessTokenMs + 1;
    EXPECT_EQ(run(form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}})).body, R"({"sxs":0})");
}

// What makes an upload forced is the presence of "dqz" in props: with it the categories are
// replaced, without it they are merged by name. Coins are taken from the upload in both cases.
TEST_F(SyncApi, ForcedUploadReplacesCategoriesAndOrdinaryUploadMerges) {
    Player p = newPlayer();
    std::string s = signInGame(p);
    ASSERT_EQ(sxs(sync(p, s, 100, R"({"coins":5,"cats":{"a":{"li":1},"b":{"li":2}},"dqz":{"20240101":0}})")), 1);
    // Ordinary: "b" replaced, "c" added, "a" kept; dqz untouched.
    ASSERT_EQ(sxs(sync(p, s, 200, R"({"coins":7,"cats":{"b":{"li":3},"c":{"li":10}}})")), 1);
    auto d = data(p);
    EXPECT_EQ(text(d["cats"]), R"({"a":{"li":1},"b":{"li":3},"c":{"li":10}})");
    EXPECT_EQ(d["coins"].GetInt64(), 7);
    EXPECT_EQ(d["lts"].GetInt64(), 200);
    // Forced: the categories become exactly the upload's; dqz merges by maximum.
    s = d["stkn"].GetString();
    // Replaces a, b and c with z, and raises 20240101 from 0 to 1.
    ASSERT_EQ(sxs(sync(p, s, 300, R"({"coins":1,"cats":{"z":{"li":4}},"dqz":{"20240101":1,"20240102":0}})")), 1);
    // An empty "cats" in a forced upload clears the categories. For the quiz days 20240101 stays 1
    // against the uploaded 0, and 20240102 stays although this upload leaves it out.
    ASSERT_EQ(sxs(sync(p, s, 400, R"({"coins":1,"cats":{},"dqz":{"20240101":0}})")), 1);
    d = data(p);
    EXPECT_EQ(text(d["cats"]), "{}");
    EXPECT_EQ(text(d["dqz"]), R"({"20240101":1,"20240102":0})");
    EXPECT_EQ(d["lts"].GetInt64(), 400);
}

TEST_F(SyncApi, SecondSessionMayNotOverwriteAChangeItHasNotSeen) {
    Player p = newPlayer();
    // Both sessions open before any write, so both have seen lts 0. A session's own writes count
    // as seen, which is why A can write twice in a row while B is refused with a later tstmp.
    std::string a = signInGame(p), b = signInGame(p);
    // A writes; B (which saw lts 0) is refused; A may go on writing.
    EXPECT_EQ(sxs(sync(p, a, 1000, R"({"coins":10})")), 1);
    EXPECT_EQ(sxs(sync(p, b, 2000, R"({"coins":99})")), 0);
    EXPECT_EQ(sxs(sync(p, a, 3000, R"({"coins":11})")), 1);
    EXPECT_EQ(data(p)["coins"].GetInt64(), 11);
    // A session opened after A's write has seen it and may write; then A is the stale one.
    std::string c = signInGame(p);
    EXPECT_EQ(sxs(sync(p, c, 4000, R"({"coins":12})")), 1);
    EXPECT_EQ(sxs(sync(p, a, 5000, R"({"coins":13})")), 0);
    // A coin report from C moves lts too, so B stays refused.
    EXPECT_EQ(sxs(coins(p, c, "addcoins", 6000, 1)), 1);
    EXPECT_EQ(sxs(sync(p, b, 7000, R"({"coins":0})")), 0);
    // 12 from C's upload plus 1 from its report. Had A's refused 13 been stored, the report would
    // have made it 14.
    EXPECT_EQ(data(p)["coins"].GetInt64(), 13);
}

// Without a wid, a report is recognised by its action, tstmp and count together; a change in one
// of the three makes it a new report.
TEST_F(SyncApi, CoinReportsAreCountedOnceAndNeverGoBelowZero) {
    Player p = newPlayer();
    std::string s = signInGame(p);
    ASSERT_EQ(sxs(sync(p, s, 10, R"({"coins":20})")), 1);
    // The steps build on each other from the 20 uploaded above: 25, 25, 31, 26, 0, 0, 3. Using 100
    // of 26 leaves 0 rather than a debt, so the last 3 are kept in full.
    struct Step {
        const char* action;
        int64_t tstmp, count, coinsAfter;
    } steps[] = {
        {"addcoins", 11, 5, 25},
        {"addcoins", 11, 5, 25},   // the same report again: counted once
        {"addcoins", 11, 6, 31},   // same time, other count: a different report
        {"usecoins", 11, 5, 26},   // same time and count, other action
        {"usecoins", 12, 100, 0},  // never below zero
        {"usecoins", 13, 0, 0},
        {"addcoins", 14, 3, 3},
    };
    for (const auto& st : steps) {
        // A repeat and an overdraft are answered with success too, so a client that lost the first
        // answer can stop sending.
        EXPECT_EQ(sxs(coins(p, s, st.action, st.tstmp, st.count)), 1) << st.action << st.tstmp;
        EXPECT_EQ(db->loadState(p.uid)->coins, st.coinsAfter) << st.action << " " << st.tstmp << " " << st.count;
    }
}

// Writes that carry an id count once by that id, and a later sign-in learns which of them
// arrived (with the account's time after each), however their answers were lost.
TEST_F(SyncApi, WriteIdsCountOnceAndASignInLearnsWhichArrived) {
    Player p = newPlayer();
    std::string s = signInGame(p);
    auto upload = [&](int64_t tstmp, const std::string& props, const std::string& wid) {
        return run(form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", std::to_string(tstmp)},
                         {"props", props}, {"wid", wid}}));
    };
    auto report = [&](const char* action, int64_t tstmp, int64_t count, const std::string& wid) {
        return sxs(run(form({{"action", action}, {"uid", p.uid}, {"stkn", s}, {"tstmp", std::to_string(tstmp)},
                             {"count", std::to_string(count)}, {"wid", wid}})));
    };
    // "none" covers a refused sign-in as well as a reply without "wids", and differs from "{}",
    // which is a valid list with no known ids.
    auto asked = [&](const std::string& wids) {
        auto d = parse(run(form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}, {"wids", wids}})).body);
        return d.IsObject() && d.HasMember("data") && d["data"].HasMember("wids") ? text(d["data"]["wids"]) : "none";
    };
    // The upload's answer names the account's time after it, also from a clock that is behind.
    auto up = parse(upload(500, R"({"coins":20})", "u1").body);
    ASSERT_EQ(up["sxs"].GetInt(), 1);
    EXPECT_EQ(up["lts"].GetInt64(), 500);
    up = parse(upload(100, R"({"coins":20})", "u2").body);
    // lts does not move backwards: 100 is not past 500, so the upload is placed at 501, one after
    // the last write.
    EXPECT_EQ(up["lts"].GetInt64(), 501);
    // Two devices may report the same change at the same millisecond: their ids keep them apart.
    EXPECT_EQ(report("addcoins", 600, 5, "c-dev1"), 1);
    EXPECT_EQ(report("addcoins", 600, 5, "c-dev2"), 1);
    EXPECT_EQ(report("addcoins", 600, 5, "c-dev1"), 1);  // sent again: answered, not counted
    // 20 + 5 + 5 = 30; the third report repeats c-dev1 and adds nothing.
    EXPECT_EQ(db->loadState(p.uid)->coins, 30);
    // A write id that arrived once is answered as done even from a session that fell behind.
    std::string other = signInGame(p);
    ASSERT_EQ(sxs(run(form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", other}, {"tstmp", "700"},
                            {"props", R"({"coins":1})"}}))), 1);
    // The id is looked up before the session is judged stale: u1 is answered as done, but its 99
    // is not stored. u3 is new and meets the ordinary refusal.
    EXPECT_EQ(sxs(upload(800, R"({"coins":99})", "u1")), 1);
    EXPECT_EQ(sxs(upload(800, R"({"coins":99})", "u3")), 0);
    EXPECT_EQ(db->loadState(p.uid)->coins, 1);

    // The answer is sorted by id, not in the order asked. u3 was refused and "never" was not sent,
    // so both are missing from it. A space or an empty element spoils the whole list instead of
    // being skipped.
    struct Case {
        const char* wids;
        const char* answer;
    } cases[] = {
        {"u1,u2,c-dev1,u3,never", R"({"c-dev1":600,"u1":500,"u2":501})"},
        {"", "{}"},
        {"bad id", "none"},
        {"u1,,u2", "none"},
        {"u1,", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(asked(c.wids), c.answer) << c.wids;
    // Builds w0 to w64, which is 65 ids and more than one sign-in may ask about.
    std::string many = "w0";
    for (int i = 1; i < 65; ++i) many += ",w" + std::to_string(i);
    EXPECT_EQ(asked(many), "none");
    // Without the field the reply is as an older install knows it.
    auto plain = parse(run(form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}})).body);
    EXPECT_FALSE(plain["data"].HasMember("wids"));
    // A wid of 41 characters is too long, and the write that carries it is refused rather than
    // stored without its id.
    EXPECT_EQ(sxs(upload(900, R"({"coins":2})", std::string(41, 'x'))), 0);
}

TEST_F(SyncApi, WriteIdsAreForgottenAfterThreeMonthsAndWithTheAccount) {
    Player p = newPlayer();
    std::string s = signInGame(p);
    ASSERT_EQ(sxs(run(form({{"action", "addcoins"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "10"}, {"count", "1"},
                            {"wid", "old"}}))), 1);
    // The LL suffix is needed: 89 days are 7,689,600,000 ms, more than a 32-bit int can hold.
    clock += 89LL * 24 * 3600 * 1000;
    s = signInGame(p);
    ASSERT_EQ(sxs(run(form({{"action", "addcoins"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "11"}, {"count", "1"},
                            {"wid", "new"}}))), 1);
    // "old" is now 91 days old and "new" 2 days, so the purge has one id on each side of the
    // limit.
    clock += 2LL * 24 * 3600 * 1000;
    db->purgeExpired(clock);
    // The size shows that one id is left, and the next line shows which one.
    EXPECT_EQ(db->writesSeen(p.uid, {"old", "new"}).size(), 1u);
    EXPECT_EQ(db->writesSeen(p.uid, {"new"}).count("new"), 1u);
    ASSERT_TRUE(db->deleteAccount(p.uid));
    // Ids belong to the account, so deleting it takes even the recent one away.
    EXPECT_TRUE(db->writesSeen(p.uid, {"new"}).empty());
}

TEST_F(SyncApi, QuizStatusKeepsTheHigherValue) {
    Player p = newPlayer();
    std::string s = signInGame(p);
    // All calls use the same tstmp, so the outcome rests on the quiz name and the status alone.
    auto quiz = [&](const std::string& q, const std::string& status) {
        return sxs(run(form({{"action", "setquizstatus"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "50"},
                             {"qname", q}, {"status", status}})));
    };
    EXPECT_EQ(quiz("20240301", "1"), 1);
    EXPECT_EQ(quiz("20240301", "0"), 1);  // completed stays completed
    // The prefixed name is accepted and stored under its bare date, as the last check shows with
    // 20240302.
    EXPECT_EQ(quiz("dailyquiz20240302", "0"), 1);
    // Seven digits do not make a date, and the next call fails because a status can be 0 or 1 and
    // nothing else.
    EXPECT_EQ(quiz("2024030", "1"), 0);
    EXPECT_EQ(quiz("20240303", "2"), 0);
    EXPECT_EQ(quiz("../../x", "1"), 0);
    EXPECT_EQ(text(data(p)["dqz"]), R"({"20240301":1,"20240302":0})");
}

TEST_F(SyncApi, EncodedValuesSurviveAmpersandPlusAndPercent) {
    Player p = newPlayer();
    std::string s = signInGame(p);
    // The key holds the characters that have a meaning in a form body: '&' splits fields, '='
    // splits name from value, '+' stands for a space and '%' starts an escape.
    const std::string props = R"({"coins":3,"cats":{"R&B + 100% = a=b":{"li":2}}})";
    ASSERT_EQ(sxs(sync(p, s, 70, props)), 1);
    EXPECT_EQ(text(data(p)["cats"]), R"({"R&B + 100% = a=b":{"li":2}})");
    // The raw form (unencoded) cannot carry it: the body is refused, nothing is stored.
    auto raw = run("action=syncgame&uid=" + p.uid + "&stkn=" + s + "&tstmp=80&props=" +
                   R"({"coins":4,"cats":{"100%":{"li":1}}})");
    EXPECT_EQ(sxs(raw), 0);
    EXPECT_EQ(db->loadState(p.uid)->coins, 3);
}

TEST_F(SyncApi, HostileRequestsAreAnsweredWithFailureAndChangeNothing) {
    Player p = newPlayer();
    std::string s = signInGame(p);
    ASSERT_EQ(sxs(sync(p, s, 10, R"({"coins":9,"cats":{"keep":{"li":1}}})")), 1);
    // Thousands of nested arrays test that the parser gives up with an error instead of running
    // out of stack.
    std::string deep(5000, '[');
    // Most rows carry the valid session and tstmp 20, later than the stored 10, so the named field
    // is the reason for the refusal and not a stale write. "1e9" fails because tstmp takes digits,
    // and the huge count has 20 digits where a 64-bit integer ends near 9.2e18.
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"no action", form({{"uid", p.uid}})},
        {"unknown action", form({{"action", "dropall"}, {"uid", p.uid}})},
        {"broken escape", "action=syncgame&uid=%zz"},
        {"repeated field", "action=syncgame&action=initmobile"},
        {"forged session", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", std::string(64, 'f')},
                                 {"tstmp", "20"}, {"props", R"({"coins":0})"}})},
        {"session of another uid", form({{"action", "syncgame"}, {"uid", "tvother"}, {"stkn", s}, {"tstmp", "20"},
                                         {"props", R"({"coins":0})"}})},
        {"deep JSON", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"}, {"props", deep}})},
        {"props not an object", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"}, {"props", "[1]"}})},
        {"coins a string", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"},
                                 {"props", R"({"coins":"9"})"}})},
        {"negative coins", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"},
                                 {"props", R"({"coins":-1})"}})},
        {"cats an array", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"},
                                {"props", R"({"coins":1,"cats":[]})"}})},
        {"record with a string level", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"},
                                             {"props", R"({"coins":1,"cats":{"x":{"li":"1"}}})"}})},
        {"dqz value 7", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"},
                              {"props", R"({"coins":1,"dqz":{"20240101":7}})"}})},
        {"dqz key not a date", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"},
                                     {"props", R"({"coins":1,"dqz":{"'; DROP TABLE game_state; --":1}})"}})},
        {"tstmp not a number", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "1e9"},
                                     {"props", R"({"coins":0})"}})},
        {"count negative", form({{"action", "addcoins"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"}, {"count", "-5"}})},
        {"count huge", form({{"action", "addcoins"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "20"},
                             {"count", "99999999999999999999"}})},
    };
    for (const auto& c : cases) {
        auto rep = run(c.body);
        // Failures of the protocol still travel with HTTP status 200; clients have to read sxs.
        EXPECT_EQ(rep.status, 200) << c.what;
        EXPECT_EQ(rep.body, R"({"sxs":0})") << c.what;
    }
    // SQL metacharacters in a category name are data, stored as they came.
    ASSERT_EQ(sxs(sync(p, s, 30, R"({"coins":9,"cats":{"x'); DELETE FROM accounts; --":{"li":1}}})")), 1);
    auto st = db->loadState(p.uid);
    EXPECT_EQ(st->coins, 9);
    EXPECT_NE(st->cats.find("DELETE FROM accounts"), std::string::npos);
    EXPECT_TRUE(db->accountByUid(p.uid));
    EXPECT_EQ(run("").body, R"({"sxs":0})");
    // A wrong method is turned away at HTTP level with 405, before there is a form body to judge.
    EXPECT_EQ(call("GET", "/engine/run.php").status, 405);
}

TEST_F(SyncApi, InitMobileIsRateLimitedPerAccount) {
    Player p = newPlayer();
    int ok = 0;
    // The clock does not move in this loop, so all attempts fall into one window. The first
    // initPerAccount succeed and the 5 extra ones are refused.
    for (int i = 0; i < ctx->cfg.initPerAccount + 5; ++i)
        ok += sxs(run(form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}}))) == 1;
    EXPECT_EQ(ok, ctx->cfg.initPerAccount);
    clock += 60000;  // the next minute
    EXPECT_EQ(sxs(run(form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}}))), 1);
}

TEST_F(SyncApi, PostgresConnectionsThatBreakAreOpenedAgain) {
    // The other backend has no server connections to drop, so there is nothing to test on it.
    if (!tdb.isPostgres()) GTEST_SKIP() << "PostgreSQL only";
    Player p = newPlayer();
    std::string s = signInGame(p);
    ASSERT_EQ(sxs(sync(p, s, 10, R"({"coins":1})")), 1);
    ASSERT_TRUE(tdb.dropConnections());
    // The first request on a broken connection may fail; the server recovers without a restart.
    int ok = 0;
    // The rising tstmp makes each attempt a write of its own. Of six attempts at most one may
    // fail, and the same stkn serves them all, since the session outlives the connection it was
    // opened on.
    for (int i = 0; i < 6; ++i) ok += sxs(sync(p, s, 20 + i, R"({"coins":2})")) == 1;
    EXPECT_GE(ok, 5);
    EXPECT_EQ(db->loadState(p.uid)->coins, 2);
}
