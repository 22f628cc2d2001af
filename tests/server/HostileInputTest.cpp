// HostileInputTest.cpp: one table of hostile requests to every endpoint and the answer each
// gets; afterwards the stored data is as it was.
#include <gtest/gtest.h>

#include "tests/server/ServerTestEnv.h"

using namespace srvtest;

namespace {
class HostileInput : public ServerFixture {};
}  // namespace

TEST_F(HostileInput, TableOfRequestsToEveryEndpoint) {
    Player p = newPlayer("victim@example.org");
    const std::string s = signInGame(p);
    ASSERT_FALSE(s.empty());
    ASSERT_EQ(sxs(run(form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "100"},
                            {"props", R"({"coins":50,"cats":{"keep":{"li":3}}})"}}))),
              1);
    ctx->cfg.uploadSecret = "abcdefghijklmnopqrstuvwxyzabc";
    const std::string sql = "' OR '1'='1'; DROP TABLE accounts; --";
    const std::string csrf(64, 'c');
    const std::map<std::string, std::string> withCsrf = {{"cookie", "tv_csrf=" + csrf}};
    const std::string deep = std::string(3000, '{');
    const std::string signedDeep = R"({"email":)" + deep + "}";
    auto signedEmail = [&](const std::string& body) {
        return std::map<std::string, std::string>{{"authentication", srv::hmacSha256Hex(ctx->cfg.uploadSecret, body)}};
    };
    const std::string sqlEmail = R"({"email":"x'); DELETE FROM emails; --@a.b","appName":"crossword","os":"android","ipAddress":"","fbid":""})";
    const std::string expiredCookie = "tv_session=" + std::string(64, 'e') + "; tv_csrf=" + csrf;

    struct Case {
        const char* what;
        std::string method, path, body;
        std::map<std::string, std::string> headers;
        int status;
        std::string answer;  // a part of the body that must be there
    } cases[] = {
        {"initmobile, SQL in uid", "POST", "/engine/run.php", form({{"action", "initmobile"}, {"uid", sql}, {"atkn", p.atkn}}), {}, 200, R"({"sxs":0})"},
        {"initmobile, SQL in atkn", "POST", "/engine/run.php", form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", sql}}), {}, 200, R"({"sxs":0})"},
        {"syncgame, SQL in stkn", "POST", "/engine/run.php", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", sql}, {"tstmp", "200"}, {"props", R"({"coins":0})"}}), {}, 200, R"({"sxs":0})"},
        {"syncgame, SQL in tstmp", "POST", "/engine/run.php", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", sql}, {"props", R"({"coins":0})"}}), {}, 200, R"({"sxs":0})"},
        {"syncgame, SQL as props", "POST", "/engine/run.php", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "200"}, {"props", sql}}), {}, 200, R"({"sxs":0})"},
        {"syncgame, deep props", "POST", "/engine/run.php", form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "200"}, {"props", deep}}), {}, 200, R"({"sxs":0})"},
        {"setquizstatus, SQL in qname", "POST", "/engine/run.php", form({{"action", "setquizstatus"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "200"}, {"qname", sql}, {"status", "1"}}), {}, 200, R"({"sxs":0})"},
        {"setquizstatus, SQL in status", "POST", "/engine/run.php", form({{"action", "setquizstatus"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "200"}, {"qname", "20240101"}, {"status", sql}}), {}, 200, R"({"sxs":0})"},
        {"addcoins, SQL in count", "POST", "/engine/run.php", form({{"action", "addcoins"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "200"}, {"count", sql}}), {}, 200, R"({"sxs":0})"},
        {"SQL as the action", "POST", "/engine/run.php", form({{"action", sql}}), {}, 200, R"({"sxs":0})"},
        {"run.php by GET", "GET", "/engine/run.php", "", {}, 405, ""},
        {"device token, SQL code", "POST", "/device/token", form({{"device_code", sql}}), {}, 400, "invalid_request"},
        {"device token, forged code", "POST", "/device/token", form({{"device_code", std::string(64, '1')}}), {}, 400, "expired_token"},
        {"device revoke, SQL", "POST", "/device/revoke", form({{"uid", sql}, {"atkn", sql}}), {}, 400, "invalid_request"},
        {"device revoke, another uid", "POST", "/device/revoke", form({{"uid", "tvother"}, {"atkn", p.atkn}}), {}, 200, "ok"},
        {"link page, SQL code", "GET", "/link?code=" + srv::percentEncode(sql), "", {}, 404, "unknown"},
        {"sign in, SQL e-mail", "POST", "/account/signin", form({{"email", sql}, {"password", sql}, {"csrf", csrf}}), withCsrf, 401, "Wrong"},
        {"sign up, SQL e-mail", "POST", "/account/signup", form({{"email", sql}, {"password", "long enough"}, {"csrf", csrf}}), withCsrf, 400, "valid"},
        {"sign up, no CSRF", "POST", "/account/signup", form({{"email", "z@example.org"}, {"password", "long enough"}}), {}, 403, "expired"},
        {"expired web session, export", "GET", "/account/export", "", {{"cookie", expiredCookie}}, 401, "Sign in"},
        {"expired web session, delete", "POST", "/account/delete", form({{"confirm", "yes"}, {"csrf", csrf}}), {{"cookie", expiredCookie}}, 401, "Sign in"},
        {"support, oversized message", "POST", "/support", form({{"message", std::string(5000, 'm')}, {"csrf", csrf}}), withCsrf, 400, "4000"},
        {"rate, SQL score", "POST", "/rate", form({{"score", "1 OR 1=1"}, {"csrf", csrf}}), withCsrf, 400, "1 to 5"},
        {"e-mail, forged header", "POST", "/api/addEmail", sqlEmail, {{"authentication", std::string(64, '0')}}, 403, ""},
        {"e-mail, deep JSON", "POST", "/api/addEmail", signedDeep, signedEmail(signedDeep), 400, ""},
        {"e-mail, SQL in a field (stored as text)", "POST", "/api/addEmail", sqlEmail, signedEmail(sqlEmail), 200, "true"},
        {"content, decoded ..", "GET", "/content/../server.sqlite", "", {}, 404, ""},
        {"content, nested ..", "GET", "/content/a/../../server.sqlite", "", {}, 404, ""},
        {"store, absolute", "GET", "/store//etc/passwd", "", {}, 404, ""},
        {"store, backslash", "GET", "/store/..\\server.sqlite", "", {}, 404, ""},
        {"content by POST", "POST", "/content/x.json", "", {}, 405, ""},
        {"fault switch without --test-faults", "POST", "/test/fault", "kind=status500&path=%2F", {}, 404, ""},
        {"unknown address", "GET", "/admin", "", {}, 404, ""},
    };
    for (const auto& c : cases) {
        auto r = call(c.method, c.path, c.body, c.headers);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (!c.answer.empty()) EXPECT_NE(r.body.find(c.answer), std::string::npos) << c.what << ": " << r.body;
    }
    // Nothing of it changed the player's data; the SQL text is stored as plain data.
    auto st = db->loadState(p.uid);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->coins, 50);
    EXPECT_EQ(st->cats, R"({"keep":{"li":3}})");
    EXPECT_TRUE(db->accountByEmail("victim@example.org"));
    EXPECT_EQ(signInGame(p).size(), 64u);  // revoking with another uid did nothing
    auto emails = db->allEmails();
    ASSERT_EQ(emails.size(), 1u);
    EXPECT_EQ(emails[0].email, "x'); DELETE FROM emails; --@a.b");
}
