// ServerTlsTest.cpp: the protocol through real TLS sockets from the game's own HttpClient,
// the armed fault table, static downloads and the certificate check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/server/ServerTestEnv.h"
#include "tests/server/TlsTestServer.h"

using namespace srvtest;
using eng::HttpClient;
using eng::HttpRequest;
namespace fs = std::filesystem;

namespace {

// Builds a fresh certificate authority, content tree and listening server for each test, then
// drives them with the client singleton. Requests go from post(), api() or a hand-built
// HttpRequest through fetch(), and results are checked in the reply and, for coins, in the
// database behind the server. A player has to sign in with initmobile first, because the stkn from
// that reply must accompany later writes. A fault is armed by an ordinary POST just before the
// request it should hit. Tests that need another certificate or configuration start a second
// server on the same ctx.
class ServerTls : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_TRUE(ca.ok()) << "openssl could not make the test certificates";
        // The /time test compares the reply with systemNowMs within five seconds, so the server
        // has to run on real time here.
        ctx->now = srv::systemNowMs;
        // arm() depends on this flag: with it off, /test/fault answers 404.
        ctx->cfg.testFaults = true;
        ctx->cfg.keepAliveSeconds = 1;
        fs::create_directories(ctx->cfg.contentDir + "/content/daily-quiz");
        fs::create_directories(ctx->cfg.contentDir + "/store/main-puzzle/categories");
        // This text is 25 bytes long, the Content-Length the download test expects, so editing it
        // changes that number. The temporary stream closes at the end of the statement, so the
        // file is complete before the server starts.
        std::ofstream(ctx->cfg.contentDir + "/content/daily-quiz/metadata.json") << R"({"smiley-pack-version":1})";
        std::string big(300000, 'z');
        // The letters repeat every 26 bytes, so byte 27 is 'b'. The length of 300000 is what the
        // finished download is measured against.
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
        std::ofstream(ctx->cfg.contentDir + "/store/main-puzzle/categories/80s.zip", std::ios::binary) << big;
        server = std::make_unique<RunningServer>(*ctx, ca.cert(), ca.key());
        ASSERT_GT(server->port(), 0);
        // The client is one shared instance while the authority and the server belong to a single
        // test, so both settings are renewed here. Without the CA file the client would have no
        // reason to accept the server's certificate.
        HttpClient::getInstance().setCaFile(ca.ca());
        // Requests under these prefixes are strict: redirects are not followed, which the
        // "redirect" fault case relies on.
        HttpClient::getInstance().setStrictPrefixes({server->url("/engine/"), server->url("/time")});
    }
    // Destroys the server while the ctx it was built on still exists.
    void TearDown() override { server.reset(); }

    // The timeout is in seconds, unlike arm(), which takes milliseconds. The result can be empty,
    // so callers test the optional before reading it.
    std::optional<eng::HttpResponse> post(const std::string& path, const std::string& body, double timeout = 0) {
        HttpRequest r;
        r.method = HttpRequest::Method::POST;
        r.url = server->url(path);
        r.body = body;
        r.tag = path;
        r.timeout = timeout;
        return fetch(std::move(r));
    }
    // Folds a missing response and a transport failure into "(failed)", which equals no JSON
    // reply, so a plain string comparison reports both. An HTTP error status still counts as
    // succeeded and yields its body.
    std::string api(const std::string& body) {
        auto r = post("/engine/run.php", body);
        return r && r->succeeded ? r->bodyString() : "(failed)";
    }
    // A fault is used up by one matching request, so it is armed again for every case. The path
    // may be a leading part, as "/store/" is for the zip. The ASSERT leaves this helper alone; the
    // calling test continues.
    void arm(const std::string& kind, const std::string& path, int ms = 0) {
        auto r = post("/test/fault", form({{"kind", kind}, {"path", path}, {"ms", std::to_string(ms)}}));
        ASSERT_TRUE(r && r->statusCode == 200) << kind;
    }
    std::string initBody(const Player& p) { return form({{"action", "initmobile"}, {"uid", p.uid}, {"atkn", p.atkn}}); }
    // A refusal such as {"sxs":0} has no data and gives an empty string, which a caller can assert
    // on.
    std::string stknOf(const std::string& reply) {
        auto d = parse(reply);
        return d.IsObject() && d.HasMember("data") ? d["data"]["stkn"].GetString() : "";
    }

    // Declared before server, so it is destroyed after it.
    TestCa ca;
    std::unique_ptr<RunningServer> server;
};

}  // namespace

TEST_F(ServerTls, EveryActionAnswersItsShapeOverTls) {
    Player p = newPlayer();
    std::string init = api(initBody(p));
    auto d = parse(init);
    ASSERT_TRUE(d.IsObject()) << init;
    EXPECT_EQ(d["sxs"].GetInt(), 1);
    for (const char* m : {"stkn", "lts", "coins", "cats", "dqz"}) EXPECT_TRUE(d["data"].HasMember(m)) << m;
    const std::string s = stknOf(init);
    // Every body built here shares one tstmp. That makes the two addcoins calls below the same
    // report, as their action and count match too.
    auto body = [&](std::initializer_list<std::pair<std::string, std::string>> extra) {
        std::string b = form({{"uid", p.uid}, {"stkn", s}, {"tstmp", "1700000000500"}});
        return b + "&" + form(extra);
    };
    // An upload's answer names the account's time after it.
    EXPECT_EQ(api(body({{"action", "syncgame"}, {"props", R"({"coins":8,"cats":{"a&b":{"li":3}},"dqz":{}})"}})),
              R"({"sxs":1,"lts":1700000000500})");
    EXPECT_EQ(api(body({{"action", "setquizstatus"}, {"qname", "20240102"}, {"status", "1"}})), R"({"sxs":1})");
    EXPECT_EQ(api(body({{"action", "addcoins"}, {"count", "4"}})), R"({"sxs":1})");
    EXPECT_EQ(api(body({{"action", "addcoins"}, {"count", "4"}})), R"({"sxs":1})");  // de-duplicated
    EXPECT_EQ(api(body({{"action", "usecoins"}, {"count", "2"}})), R"({"sxs":1})");
    EXPECT_EQ(api(body({{"action", "usecoins"}, {"count", "x"}})), R"({"sxs":0})");
    auto after = parse(api(initBody(p)));
    // 8 uploaded, plus 4 counted once, minus 2 used gives 10; the "x" report changed nothing.
    EXPECT_EQ(after["data"]["coins"].GetInt64(), 10);
    EXPECT_EQ(after["data"]["cats"]["a&b"]["li"].GetInt(), 3);
    EXPECT_EQ(after["data"]["dqz"]["20240102"].GetInt(), 1);

    // Two sessions over the wire: the one that has not seen the other's write is refused.
    const std::string s2 = stknOf(api(initBody(p)));
    EXPECT_EQ(api(form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s2}, {"tstmp", "1700000000900"},
                        {"props", R"({"coins":1})"}})),
              R"({"sxs":1,"lts":1700000000900})");
    EXPECT_EQ(api(form({{"action", "syncgame"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "1700000001000"},
                        {"props", R"({"coins":2})"}})),
              R"({"sxs":0})");

    auto t = fetch([&] {
        HttpRequest r;
        r.url = server->url("/time");
        return r;
    }());
    ASSERT_TRUE(t && t->succeeded);
    auto td = parse(t->bodyString());
    // dateString carries whole seconds as text, hence the division of the millisecond clock below.
    int64_t secs = std::atoll(td["dateString"].GetString());
    EXPECT_NEAR(static_cast<double>(secs), static_cast<double>(srv::systemNowMs() / 1000), 5.0);
}

TEST_F(ServerTls, FaultTableIsAnsweredWithoutACrashAndAppliesNothing) {
    Player p = newPlayer();
    const std::string s = stknOf(api(initBody(p)));
    ASSERT_FALSE(s.empty());
    struct Case {
        const char* kind;
        bool transportFails;
        long status;
        const char* body;
    } cases[] = {
        {"drop", true, 0, ""},
        {"status500", false, 500, R"({"sxs":0})"},
        {"redirect", false, 302, ""},  // strict: not followed
        {"notjson", false, 200, "<html>busy</html>"},
        {"sxs0", false, 200, R"({"sxs":0})"},
        {"nodata", false, 200, R"({"sxs":1})"},
        {"baddata", false, 200, R"({"sxs":1,"data":"stkn"})"},
    };
    // Each case gets its own tstmp, ...2001 to ...2007. With a shared one, a report applied by
    // mistake could hide the following ones as repeats.
    int64_t tstmp = 1700000002000;
    for (const auto& c : cases) {
        arm(c.kind, "/engine/run.php");
        auto r = post("/engine/run.php", form({{"action", "addcoins"}, {"uid", p.uid}, {"stkn", s},
                                               {"tstmp", std::to_string(++tstmp)}, {"count", "7"}}));
        ASSERT_TRUE(r) << c.kind;
        // Only "drop" fails as a transport. A 500 or a 302 is a completed exchange with its status
        // and body to check.
        EXPECT_EQ(!r->succeeded, c.transportFails) << c.kind << " " << r->error;
        if (!c.transportFails) {
            EXPECT_EQ(r->statusCode, c.status) << c.kind;
            EXPECT_EQ(r->bodyString(), c.body) << c.kind;
        }
        EXPECT_EQ(db->loadState(p.uid)->coins, 0) << c.kind;
    }
    // The server still answers normally afterwards.
    EXPECT_EQ(api(form({{"action", "addcoins"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "1700000003000"},
                        {"count", "7"}})),
              R"({"sxs":1})");
    // Exactly 7 shows that this report alone was counted.
    EXPECT_EQ(db->loadState(p.uid)->coins, 7);

    // A delayed reply times out at the client; the server did apply it, and the client's
    // repeat of the same report is counted once.
    arm("delay", "/engine/run.php", 1500);
    // Kept as one string so that the repeat is identical, tstmp and count included.
    const std::string report =
        form({{"action", "addcoins"}, {"uid", p.uid}, {"stkn", s}, {"tstmp", "1700000004000"}, {"count", "5"}});
    auto slow = post("/engine/run.php", report, 0.3);
    ASSERT_TRUE(slow);
    EXPECT_FALSE(slow->succeeded);
    // The client gave up after 0.3 s; with 1.6 s more, the 1.5 s delay has run out before the
    // repeat is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_EQ(api(report), R"({"sxs":1})");
    // 7 + 5 = 12; counting the repeat as well would give 17.
    EXPECT_EQ(db->loadState(p.uid)->coins, 12);
}

TEST_F(ServerTls, ContentDownloadsWithLengthAndValidatorsAndFailsWhenCut) {
    HttpRequest r;
    r.url = server->url("/content/daily-quiz/metadata.json");
    auto first = fetch(r);
    ASSERT_TRUE(first && first->succeeded);
    EXPECT_EQ(first->statusCode, 200);
    std::string etag, length;
    for (const auto& h : first->headers) {
        // Headers arrive as "Name: value" lines. Both spellings of the ETag prefix are 6
        // characters long and "Content-Length: " is 16, which gives the substr offsets.
        if (h.rfind("ETag: ", 0) == 0 || h.rfind("etag: ", 0) == 0) etag = h.substr(6);
        if (h.rfind("Content-Length: ", 0) == 0) length = h.substr(16);
    }
    EXPECT_EQ(length, "25");
    ASSERT_FALSE(etag.empty());
    // Sending the tag back unchanged asks whether the file is still the same; 304 with an empty
    // body says it is.
    r.headers = {"If-None-Match: " + etag};
    auto again = fetch(r);
    ASSERT_TRUE(again && again->succeeded);
    EXPECT_EQ(again->statusCode, 304);
    EXPECT_TRUE(again->body.empty());

    // %2f decodes to a slash and %2e to a dot, so three paths contain parent steps. The one under
    // /store/ leads to a file that exists and is served under its own path, yet it gets 404 as
    // well. Directories are not listed, with or without the final slash. The last row proves the
    // route itself works.
    struct Case {
        const char* path;
        long status;
    } cases[] = {
        {"/content/daily-quiz/", 404},
        {"/content/daily-quiz/missing.json", 404},
        {"/content/..%2f..%2fserver.sqlite", 404},
        {"/content/%2e%2e/%2e%2e/server.sqlite", 404},
        {"/store/%2e%2e/content/daily-quiz/metadata.json", 404},
        {"/store/main-puzzle/categories", 404},
        {"/store/main-puzzle/categories/80s.zip", 200},
    };
    for (const auto& c : cases) {
        HttpRequest q;
        q.url = server->url(c.path);
        auto got = fetch(q);
        ASSERT_TRUE(got && got->succeeded) << c.path;
        EXPECT_EQ(got->statusCode, c.status) << c.path;
    }

    TempDir out;
    std::string error;
    const std::string url = server->url("/store/main-puzzle/categories/80s.zip");
    ASSERT_TRUE(HttpClient::getInstance().downloadToFile(url, out / "80s.zip", nullptr, &error)) << error;
    EXPECT_EQ(fs::file_size(out / "80s.zip"), 300000u);
    // Neither the target nor its .part file may remain after a failed download, or a cut archive
    // could be taken for a whole one.
    for (const char* kind : {"truncate", "stall"}) {
        arm(kind, "/store/", 300);
        EXPECT_FALSE(HttpClient::getInstance().downloadToFile(url, out / "cut.zip", nullptr, &error)) << kind;
        EXPECT_FALSE(fs::exists(out / "cut.zip")) << kind;
        EXPECT_FALSE(fs::exists(out / "cut.zip.part")) << kind;
    }
}

TEST_F(ServerTls, HostileTransportsAreRefused) {
    // A server whose certificate no trusted authority signed.
    RunningServer self(*ctx, ca.selfCert(), ca.selfKey());
    HttpRequest r;
    r.url = self.url("/time");
    auto refused = fetch(r);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->succeeded);
    // Status 0 means that no HTTP answer was received: the handshake failed first.
    EXPECT_EQ(refused->statusCode, 0);

    // Plain http to an address off loopback is refused before any connection for API calls.
    HttpRequest plain;
    plain.url = "http://192.0.2.1/engine/run.php";
    // Set by hand because this address lies outside the prefixes given in SetUp.
    plain.strict = true;
    auto noPlain = fetch(plain);
    ASSERT_TRUE(noPlain);
    EXPECT_FALSE(noPlain->succeeded);
    // The message tells a refusal by rule from an ordinary connection failure.
    EXPECT_NE(noPlain->error.find("plain http"), std::string::npos);
    EXPECT_TRUE(HttpClient::isLoopbackUrl("http://127.0.0.1:8/x"));
    EXPECT_TRUE(HttpClient::isLoopbackUrl("https://[::1]:8/"));
    // Text before '@' is user information, so the host here is example.org. In the next one the
    // digits are merely the first labels of a longer host name.
    EXPECT_FALSE(HttpClient::isLoopbackUrl("http://127.0.0.1@example.org/"));
    EXPECT_FALSE(HttpClient::isLoopbackUrl("http://127.0.0.1.example.org/"));

    // Bodies over the cap are refused whole.
    auto big = post("/engine/run.php", "action=syncgame&props=" + std::string(ctx->cfg.maxBody + 10, 'a'));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->statusCode, 413);
}

TEST_F(ServerTls, FaultSwitchesDoNotExistWithoutTheFlag) {
    ctx->cfg.testFaults = false;
    // Built after the flag is cleared, with the certificate the client already trusts, so the 404
    // comes from the routing and not from TLS.
    RunningServer plain(*ctx, ca.cert(), ca.key());
    HttpRequest r;
    r.method = HttpRequest::Method::POST;
    r.url = plain.url("/test/fault");
    r.body = form({{"kind", "status500"}, {"path", "/time"}});
    auto got = fetch(r);
    ASSERT_TRUE(got && got->succeeded);
    EXPECT_EQ(got->statusCode, 404);
}
