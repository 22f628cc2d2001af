// DeviceWebTest.cpp: device linking, the account pages with their CSRF and cookies, support,
// rating and the e-mail upload, through the router on the chosen storage backend.
#include <gtest/gtest.h>

#include "server/core/Html.h"
#include "tests/server/ServerTestEnv.h"

using namespace srvtest;

namespace {

// A browser in miniature: keeps cookies, reads the CSRF field out of each page.
class WebClient {
public:
    // The callback does the actual request, so this class knows nothing of the router; it adds
    // only cookies and the form token.
    explicit WebClient(ServerFixture* f, std::function<srv::Reply(const std::string&, const std::string&,
                                                                  const std::string&, std::map<std::string, std::string>)>
                                             call)
        : call_(std::move(call)) {}
    srv::Reply get(const std::string& path) { return keep(call_("GET", path, "", headers())); }
    // The token comes from the last page that carried one, so a test must get() such a page first;
    // before that csrf_ is empty and an empty value is sent. With withCsrf false the field is left
    // out altogether, while the cookies still go along.
    srv::Reply post(const std::string& path, std::initializer_list<std::pair<std::string, std::string>> fields,
                    bool withCsrf = true) {
        std::string body = form(fields);
        if (withCsrf) body += "&csrf=" + csrf_;
        return keep(call_("POST", path, body, headers()));
    }
    // Only name and value are kept. Path, expiry and flags are dropped, so each cookie goes to
    // every path until a reply empties it.
    std::map<std::string, std::string> cookies;

private:
    // Joins the jar into one header, for example "a=1; b=2". With an empty jar the header is still
    // present, with an empty value.
    std::map<std::string, std::string> headers() {
        std::string c;
        for (const auto& [k, v] : cookies) c += (c.empty() ? "" : "; ") + k + "=" + v;
        return {{"cookie", c}};
    }
    // Both get() and post() pass their reply through here, so a session opened by one request and
    // a token printed in its page are in place for the next.
    srv::Reply keep(srv::Reply r) {
        for (const auto& [k, v] : r.headers) {
            if (k != "Set-Cookie") continue;
            // For "tv_session=abc; Path=/" eq is 10 and semi is 14, so the value is the 3
            // characters from position 11. Without a semicolon semi is npos, the count becomes
            // huge and substr stops at the end of the string.
            auto eq = v.find('='), semi = v.find(';');
            std::string name = v.substr(0, eq), value = v.substr(eq + 1, semi - eq - 1);
            // An empty value is how the server takes a cookie back, so the name leaves the jar
            // instead of being sent empty.
            if (value.empty()) cookies.erase(name);
            else cookies[name] = value;
        }
        // The searched text is 19 characters long, hence the offset, and the token after it is 64.
        // If the markup of the field changes, both numbers must follow. A page without the field
        // leaves the earlier token in use.
        auto at = r.body.find("name=\"csrf\" value=\"");
        if (at != std::string::npos) csrf_ = r.body.substr(at + 19, 64);
        return r;
    }
    std::function<srv::Reply(const std::string&, const std::string&, const std::string&,
                             std::map<std::string, std::string>)>
        call_;
    std::string csrf_;
};

// Plays both sides of a device link: post() is the game, which sends no cookies and reads JSON,
// and browser() is the player's web session. Both end in the fixture's call(), so they see the
// same database and clock.
class DeviceWeb : public ServerFixture {
protected:
    // Each call gives a separate cookie jar, so two clients in one test are two independent
    // visitors. The lambda holds this, so a client must not outlive the fixture.
    WebClient browser() {
        return WebClient(this, [this](const std::string& m, const std::string& p, const std::string& b,
                                      std::map<std::string, std::string> h) { return call(m, p, b, std::move(h)); });
    }
    // The status is written only when a pointer is given. A test that reuses one variable sees the
    // status of the latest call that was passed it.
    rapidjson::Document post(const std::string& path, const std::string& body, int* status = nullptr) {
        auto r = call("POST", path, body);
        if (status) *status = r.status;
        return parse(r.body);
    }
};

}  // namespace

TEST_F(DeviceWeb, DeviceCodeLinkedInTheBrowserHandsOutATokenThatInitMobileAccepts) {
    auto code = post("/device/code", "");
    ASSERT_TRUE(code.IsObject());
    const std::string device = code["device_code"].GetString(), user = code["user_code"].GetString();
    EXPECT_EQ(device.size(), 64u);
    EXPECT_EQ(user.size(), 9u);
    EXPECT_EQ(std::string(code["verification_uri_complete"].GetString()), "https://127.0.0.1:1/link?code=" + user);
    EXPECT_EQ(code["interval"].GetInt(), 5);

    int status = 0;
    // Polling before the approval is an ordinary step, yet it is answered with 400; the game has
    // to tell the cases apart by the error text.
    auto pending = post("/device/token", form({{"device_code", device}}), &status);
    EXPECT_EQ(status, 400);
    EXPECT_STREQ(pending["error"].GetString(), "authorization_pending");

    // The player opens the link, creates an account there and approves the code.
    WebClient b = browser();
    auto page = b.get("/link?code=" + user);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("id=\"signup\""), std::string::npos);
    // The code travels with the signup, so the reply is already the approval form for that code.
    // The capitals in the address matter too: the account is looked up in lower case further down.
    auto signedUp = b.post("/account/signup", {{"email", "Link@Example.org"}, {"password", "long enough"}, {"code", user}});
    EXPECT_EQ(signedUp.status, 200);
    EXPECT_NE(signedUp.body.find("id=\"link\""), std::string::npos);
    EXPECT_TRUE(b.cookies.count("tv_session"));
    // No decision field is sent, and that counts as approval; refusing takes an explicit "deny".
    EXPECT_EQ(b.post("/link", {{"code", user}}).status, 200);

    auto granted = post("/device/token", form({{"device_code", device}}), &status);
    // An assertion that stops the test, because the next line reads uid and atkn, which an error
    // reply need not have.
    ASSERT_EQ(status, 200);
    Player p{granted["uid"].GetString(), granted["atkn"].GetString()};
    EXPECT_EQ(db->accountByEmail("link@example.org")->uid, p.uid);
    // Trades the access token for the session token that game actions such as syncgame send as
    // stkn.
    std::string stkn = signInGame(p);
    EXPECT_EQ(stkn.size(), 64u);

    // A code hands out its token once; approving it again fails too.
    auto replay = post("/device/token", form({{"device_code", device}}), &status);
    EXPECT_EQ(status, 400);
    EXPECT_STREQ(replay["error"].GetString(), "invalid_grant");
    EXPECT_EQ(b.post("/link", {{"code", user}}).status, 410);

    // Logout revokes the token and the sessions opened with it.
    EXPECT_EQ(call("POST", "/device/revoke", form({{"uid", p.uid}, {"atkn", p.atkn}})).status, 200);
    // The access token can open no new session.
    EXPECT_EQ(run(form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}})).body, R"({"sxs":0})");
    // The session token was issued before the revoke, so this shows that sessions already open end
    // as well.
    EXPECT_EQ(sxs(run(form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", stkn}, {"tstmp", "5"},
                            {"props", R"({"coins":1})"}}))),
              0);
}

TEST_F(DeviceWeb, ARefusedCodeTellsTheGameAndCanNoLongerBeApproved) {
    auto code = post("/device/code", "");
    const std::string device = code["device_code"].GetString(), user = code["user_code"].GetString();
    WebClient b = browser();
    // Loads the form token, so that the 401 below is about the missing account and not the 403 for
    // a missing token.
    b.get("/link?code=" + user);
    // Refusing needs an account, as approving does.
    EXPECT_EQ(b.post("/link", {{"code", user}, {"decision", "deny"}}).status, 401);
    b.post("/account/signup", {{"email", "no@example.org"}, {"password", "long enough"}, {"code", user}});
    auto refused = b.post("/link", {{"code", user}, {"decision", "deny"}});
    EXPECT_EQ(refused.status, 200);
    EXPECT_NE(refused.body.find("id=\"refused\""), std::string::npos);
    int status = 0;
    // Polls twice because the refusal, unlike a granted token, is not used up by the first answer.
    for (int poll = 0; poll < 2; ++poll)
        EXPECT_STREQ(post("/device/token", form({{"device_code", device}}), &status)["error"].GetString(), "access_denied");
    EXPECT_EQ(status, 400);
    // A decided code is closed to both decisions, and the poll after these attempts shows that
    // they leave the outcome as it was.
    EXPECT_EQ(b.post("/link", {{"code", user}}).status, 410);
    EXPECT_EQ(b.post("/link", {{"code", user}, {"decision", "deny"}}).status, 410);
    EXPECT_STREQ(post("/device/token", form({{"device_code", device}}), &status)["error"].GetString(), "access_denied");
}

TEST_F(DeviceWeb, ExpiredAndUnknownCodesAreRefused) {
    auto code = post("/device/code", "");
    const std::string device = code["device_code"].GetString(), user = code["user_code"].GetString();
    // Moves the test clock one step past the lifetime of the code, so nothing has to wait.
    clock += ctx->cfg.deviceCodeMs + 1;
    int status = 0;
    EXPECT_STREQ(post("/device/token", form({{"device_code", device}}), &status)["error"].GetString(), "expired_token");
    EXPECT_EQ(call("GET", "/link?code=" + user).status, 404);
    // A code of the right length that was never issued gets the same answer as an expired one.
    // Only a malformed code, like the short one below, is told apart.
    EXPECT_STREQ(post("/device/token", form({{"device_code", std::string(64, '0')}}), &status)["error"].GetString(),
                 "expired_token");
    EXPECT_STREQ(post("/device/token", form({{"device_code", "short"}}), &status)["error"].GetString(),
                 "invalid_request");
    // The code decodes to "<script>", which cannot match a user code and ends in the same 404 as
    // an expired one.
    EXPECT_EQ(call("GET", "/link?code=%3Cscript%3E").status, 404);
}

TEST_F(DeviceWeb, FormsWithoutTheirCsrfTokenAreRefused) {
    WebClient b = browser();
    b.get("/account");
    // The browser has its cookies from the page above, so this shows that they are not enough
    // without the field.
    EXPECT_EQ(b.post("/account/signup", {{"email", "a@example.org"}, {"password", "long enough"}}, false).status, 403);
    // Checks the database as well as the status: a refused form must not have created the account.
    EXPECT_FALSE(db->accountByEmail("a@example.org"));
    // A cookie-less request (another site posting) is refused even with a field.
    EXPECT_EQ(call("POST", "/account/signup", form({{"email", "b@example.org"}, {"password", "long enough"},
                                                   {"csrf", std::string(64, 'a')}}))
                  .status,
              403);
    // The same fields now pass with the token added, which ties the 403 above to the token and not
    // to the address or password.
    EXPECT_EQ(b.post("/account/signup", {{"email", "a@example.org"}, {"password", "long enough"}}).status, 200);
    EXPECT_TRUE(db->accountByEmail("a@example.org"));
    // Cookies are HttpOnly, Secure and SameSite.
    auto page = b.get("/account");
    bool sawCookie = false;
    // A bare request without cookies makes the server set one, even though the form itself is
    // empty. The loop's range keeps the temporary reply alive while its headers are read.
    for (const auto& [k, v] : call("POST", "/account/signin", "", {}).headers)
        if (k == "Set-Cookie") {
            sawCookie = true;
            EXPECT_NE(v.find("HttpOnly"), std::string::npos);
            EXPECT_NE(v.find("Secure"), std::string::npos);
            EXPECT_NE(v.find("SameSite=Lax"), std::string::npos);
        }
    // Without this the test would pass when no cookie is set, since the checks in the loop would
    // never run.
    EXPECT_TRUE(sawCookie);
}

TEST_F(DeviceWeb, SignInAnswersTheSameForUnknownAddressAndWrongPasswordAndIsRateLimited) {
    WebClient b = browser();
    b.get("/account");
    ASSERT_EQ(b.post("/account/signup", {{"email", "c@example.org"}, {"password", "right password"}}).status, 200);
    // A second jar, so the sign-in attempts come from a visitor who does not hold the session
    // opened by the signup.
    WebClient other = browser();
    other.get("/account");
    auto wrong = other.post("/account/signin", {{"email", "c@example.org"}, {"password", "wrong password"}});
    auto unknown = other.post("/account/signin", {{"email", "nobody@example.org"}, {"password", "wrong password"}});
    // Equal statuses keep the answer from telling which addresses have an account.
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(unknown.status, 401);
    // Capitals and the trailing space are ignored when the address is looked up.
    EXPECT_EQ(other.post("/account/signin", {{"email", "C@example.org "}, {"password", "right password"}}).status, 200);
    int limited = 0;
    // Two attempts more than the limit for one account, so at least one must meet it whatever the
    // configured number is. Each comparison adds 1 for a 429 and 0 otherwise.
    for (int i = 0; i < ctx->cfg.signInPerAccount + 2; ++i)
        limited += other.post("/account/signin", {{"email", "c@example.org"}, {"password", "x"}}).status == 429;
    EXPECT_GT(limited, 0);
    // The three refusals differ: 409 for an address already taken, 400 for a malformed address and
    // 400 for a password that is too short.
    EXPECT_EQ(b.post("/account/signup", {{"email", "c@example.org"}, {"password", "another one"}}).status, 409);
    EXPECT_EQ(b.post("/account/signup", {{"email", "not-an-address"}, {"password", "long enough"}}).status, 400);
    EXPECT_EQ(b.post("/account/signup", {{"email", "d@example.org"}, {"password", "short"}}).status, 400);
}

TEST_F(DeviceWeb, AccountPageExportsEverythingAndDeletesIt) {
    WebClient b = browser();
    // Besides opening the support page before an account exists, this visit supplies the form
    // token that the signup needs.
    b.get("/support?cohort=3&gameid=x");
    ASSERT_EQ(b.post("/account/signup", {{"email", "e@example.org"}, {"password", "long enough"}}).status, 200);
    const std::string uid = db->accountByEmail("e@example.org")->uid;
    b.get("/support?cohort=3&gameid=" + uid);
    EXPECT_EQ(b.post("/support", {{"cohort", "3"}, {"gameid", uid}, {"email", "e@example.org"},
                                  {"message", "<b>help</b> & thanks"}})
                  .status,
              200);
    b.get("/rate");
    EXPECT_EQ(b.post("/rate", {{"score", "4"}, {"comment", "nice"}}).status, 200);
    // 6 and 0 lie just outside the accepted scores. Neither may be stored, which is why the export
    // below holds exactly one rating.
    EXPECT_EQ(b.post("/rate", {{"score", "6"}}).status, 400);
    EXPECT_EQ(b.post("/rate", {{"score", "0"}}).status, 400);
    // Three records for three cases: the first belongs to the account by its address alone, the
    // second by its game id alone, and the third by neither.
    db->addEmail(srv::EmailRecord{"e@example.org", "crossword", "android", "10.1.2.3", "", 5});
    db->addEmail(srv::EmailRecord{"other@example.org", "crossword", "android", "", uid, 6});
    db->addEmail(srv::EmailRecord{"stranger@example.org", "crossword", "android", "", "", 7});
    // Issues the token directly, since the device link is not what is tested here.
    Player p{uid, srv::issueAccessToken(*ctx, uid)};
    std::string s = signInGame(p);
    // Stores the 77 coins and the "80s" progress that the page and the export must show.
    ASSERT_EQ(sxs(run(form({{"action", "syncgame"}, {"uid", uid}, {"stkn", s}, {"tstmp", "9"},
                            {"props", R"({"coins":77,"cats":{"80s":{"li":10}}})"}}))),
              1);

    auto page = b.get("/account");
    EXPECT_NE(page.body.find("e@example.org"), std::string::npos);
    // The angle brackets make the number the whole text of an element, so a 77 inside a longer
    // number or an id does not count.
    EXPECT_NE(page.body.find(">77<"), std::string::npos);
    auto exp = b.get("/account/export");
    ASSERT_EQ(exp.status, 200);
    auto d = parse(exp.body);
    ASSERT_TRUE(d.IsObject()) << exp.body;
    EXPECT_STREQ(d["account"]["email"].GetString(), "e@example.org");
    EXPECT_EQ(d["game"]["coins"].GetInt64(), 77);
    EXPECT_EQ(d["game"]["cats"]["80s"]["li"].GetInt(), 10);
    ASSERT_EQ(d["support"].Size(), 1u);
    // The export gives the message exactly as it was typed; HTML escaping belongs to the pages,
    // not to the JSON.
    EXPECT_STREQ(d["support"][0]["message"].GetString(), "<b>help</b> & thanks");
    ASSERT_EQ(d["ratings"].Size(), 1u);
    EXPECT_EQ(d["ratings"][0]["score"].GetInt(), 4);
    ASSERT_EQ(d["collectedEmails"].Size(), 2u);  // by address and by game id, not the stranger's
    EXPECT_STREQ(d["collectedEmails"][0]["ipAddress"].GetString(), "10.1.2.3");

    EXPECT_EQ(b.post("/account/delete", {}).status, 200);  // no confirmation: kept
    EXPECT_TRUE(db->accountByUid(uid));
    // The confirm field is what separates this request from the one above that left everything in
    // place.
    auto gone = b.post("/account/delete", {{"confirm", "yes"}});
    EXPECT_NE(gone.body.find("id=\"deleted\""), std::string::npos);
    // Each store is checked by itself, because account, game state, support messages, ratings and
    // collected addresses are read through separate calls and one could be left behind.
    EXPECT_FALSE(db->accountByUid(uid));
    EXPECT_FALSE(db->loadState(uid));
    EXPECT_TRUE(db->supportMessagesOf(uid).empty());
    EXPECT_TRUE(db->ratingsOf(uid).empty());
    ASSERT_EQ(db->allEmails().size(), 1u);
    EXPECT_EQ(db->allEmails()[0].email, "stranger@example.org");
    // The access token issued before the deletion no longer works, and the browser's own session
    // is gone too.
    EXPECT_EQ(run(form({{"action", "initmobile"}, {"uid", uid}, {"atkn", p.atkn}})).body, R"({"sxs":0})");
    EXPECT_EQ(b.get("/account/export").status, 401);
}

TEST_F(DeviceWeb, PagesEscapeWhatTheyEcho) {
    // Decoded, the values are <script>alert(1)</script> and "onload=, one aimed at the text of the
    // page and one at leaving a quoted attribute.
    auto r = call("GET", "/support?cohort=%3Cscript%3Ealert(1)%3C%2Fscript%3E&gameid=%22onload%3D");
    EXPECT_EQ(r.status, 200);
    // This covers the whole page, so a plain script tag of the page's own would fail it too.
    EXPECT_EQ(r.body.find("<script>"), std::string::npos);
    EXPECT_NE(r.body.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(r.body.find("&quot;onload="), std::string::npos);
    bool csp = false;
    // Comparing with 0 requires the policy to begin with this directive, not merely to contain it.
    for (const auto& [k, v] : r.headers) csp |= k == "Content-Security-Policy" && v.find("default-src 'none'") == 0;
    EXPECT_TRUE(csp);
}

TEST_F(DeviceWeb, StaticPagesAndTheVersionDocument) {
    struct Case {
        const char* path;
        const char* needle;
    } cases[] = {
        {"/data-request/license", "Terms of Use"},
        {"/data-request/adconsent", "Advertising Partners"},
        {"/more-apps?app=com.tavora.crossword", "tavora:back"},
        {"/rate", "name=\"score\""},
        {"/account", "id=\"signin\""},
        {"/version.json", "\"version\""},
        {"/follow", "Thank you for following"},
        {"/like", "Thank you for liking"},
    };
    // The path is added to each message, as a failure inside the loop would otherwise not say
    // which page it was.
    for (const auto& c : cases) {
        auto r = call("GET", c.path);
        EXPECT_EQ(r.status, 200) << c.path;
        EXPECT_NE(r.body.find(c.needle), std::string::npos) << c.path;
    }
    auto apps = call("GET", "/more-apps?app=com.tavora.crossword").body;
    // The closing quote ends the package name, so another app whose name merely starts the same
    // way would not match.
    EXPECT_EQ(apps.find("id=com.tavora.crossword\""), std::string::npos);  // not itself
    EXPECT_NE(apps.find("tavora:market://details?id=com.tavora.sudoku"), std::string::npos);
}

TEST_F(DeviceWeb, EmailUploadChecksItsAuthenticationHeader) {
    const std::string body = R"({"email":"f@example.org","appName":"crossword","os":"android","ipAddress":"1.2.3.4","fbid":"x"})";
    auto send = [&](const std::string& b, const std::string& auth) {
        return call("POST", "/api/addEmail", b, {{"authentication", auth}}).status;
    };
    // With no secret configured every upload is refused, whatever its signature.
    EXPECT_EQ(send(body, srv::hmacSha256Hex("anything", body)), 403);  // upload off: no secret set
    ctx->cfg.uploadSecret = "abcdefghijklmnopqrstuvwxyzabc";
    EXPECT_EQ(send(body, srv::sha256Hex("wrong" + body)), 403);
    EXPECT_EQ(send(body, ""), 403);
    // The signature is an HMAC of the exact body (RFC 4231 case 2 pins the function), not a
    // hash of the secret and the body.
    EXPECT_EQ(srv::hmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // Even with the right secret a plain hash is refused; the next line differs only in using the
    // HMAC and is accepted.
    EXPECT_EQ(send(body, srv::sha256Hex(ctx->cfg.uploadSecret + body)), 403);
    EXPECT_EQ(send(body, srv::hmacSha256Hex(ctx->cfg.uploadSecret, body)), 200);
    // This body and the nested one below are signed correctly, so the 400 comes from the check of
    // the field types and not from the signature.
    const std::string typed = R"({"email":5,"appName":"crossword","os":"android","ipAddress":"","fbid":""})";
    EXPECT_EQ(send(typed, srv::hmacSha256Hex(ctx->cfg.uploadSecret, typed)), 400);
    const std::string deep = R"({"email":{"a":{"b":1}},"appName":"","os":"","ipAddress":"","fbid":""})";
    EXPECT_EQ(send(deep, srv::hmacSha256Hex(ctx->cfg.uploadSecret, deep)), 400);
    auto all = db->allEmails();
    // Of all the uploads above only the accepted one may have left a record.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].email, "f@example.org");
    EXPECT_EQ(all[0].ip, "1.2.3.4");
}
