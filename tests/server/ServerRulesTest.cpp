// ServerRulesTest.cpp: the server's plain functions: form codec, upload rules, static paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/core/Crypto.h"
#include "server/core/FormCodec.h"
#include "server/core/StaticFiles.h"
#include "server/core/SyncRules.h"
#include "tests/common/TempDir.h"

using namespace srv;

TEST(FormCodec, DecodesWhatTheEncoderWritesAndRefusesBrokenEscapes) {
    const std::string tricky = "a&b=c+d%e f\xC3\xA9/?#";
    EXPECT_EQ(percentDecode(percentEncode(tricky)), tricky);
    EXPECT_EQ(percentEncode("A-z_0.~ &+%"), "A-z_0.~%20%26%2B%25");
    EXPECT_EQ(percentDecode("a+b%20c"), "a b c");
    for (const char* bad : {"%", "%4", "%zz", "a%0", "%00"}) EXPECT_FALSE(percentDecode(bad)) << bad;
    auto f = parseForm("action=syncgame&props=%7B%22a%22%3A1%7D&empty=&&flag");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["props"], "{\"a\":1}");
    EXPECT_EQ((*f)["empty"], "");
    EXPECT_EQ((*f)["flag"], "");
    EXPECT_FALSE(parseForm("a=1&a=2"));
    EXPECT_FALSE(parseForm("=1"));
}

TEST(SyncRules, PropsAreCheckedMemberByMember) {
    struct Case {
        const char* json;
        bool ok;
        bool forced;
    } cases[] = {
        {R"({"coins":3})", true, false},
        {R"({"coins":3,"cats":{"a":{"li":10},"b":{"lo":[1,2],"li":0,"ld":{"a":[1],"d":[2],"tw":6}}}})", true, false},
        {R"({"coins":3,"cats":{},"dqz":{"20240101":1}})", true, true},
        {R"({"coins":3,"dqz":{}})", true, true},
        {R"({})", false, false},
        {R"({"coins":1.5})", false, false},
        {R"({"coins":3,"cats":{"a":{"li":11}}})", false, false},
        {R"({"coins":3,"cats":{"a":{"lo":["1"]}}})", false, false},
        {R"({"coins":3,"cats":{"a":{"ld":{"a":[1],"x":[]}}}})", false, false},
        {R"({"coins":3,"cats":{"a":{"extra":1}}})", false, false},
        {R"({"coins":3,"cats":{"":{"li":1}}})", false, false},
        {R"({"coins":3,"dqz":{"2024011":1}})", false, false},
        {R"({"coins":3,"dqz":{"20240101":"1"}})", false, false},
        {R"([1])", false, false},
        {R"({"coins":3)", false, false},
    };
    for (const auto& c : cases) {
        auto p = parseProps(c.json);
        EXPECT_EQ(p.has_value(), c.ok) << c.json;
        if (p) {
            EXPECT_EQ(p->forced, c.forced) << c.json;
        }
    }
    EXPECT_FALSE(parseProps(std::string(100000, '[') + std::string(100000, ']')));
}

TEST(SyncRules, MergesAndTheTwoSessionRule) {
    EXPECT_EQ(mergeCats(R"({"a":{"li":1},"b":{"li":2}})", R"({"b":{"li":5}})", false), R"({"a":{"li":1},"b":{"li":5}})");
    EXPECT_EQ(mergeCats(R"({"a":{"li":1}})", R"({"b":{"li":5}})", true), R"({"b":{"li":5}})");
    EXPECT_EQ(mergeDqz(R"({"1":1,"2":0})", R"({"1":0,"2":1,"3":0})"), R"({"1":1,"2":1,"3":0})");
    GameState st;
    st.lts = 100;
    st.ltsSession = 7;
    Session mine{7, "u", "", 50, 0}, seen{8, "u", "", 100, 0}, stale{9, "u", "", 99, 0};
    EXPECT_TRUE(sessionMayWrite(st, mine));
    EXPECT_TRUE(sessionMayWrite(st, seen));
    EXPECT_FALSE(sessionMayWrite(st, stale));
    EXPECT_EQ(quizDateId("dailyquiz20240229"), "20240229");
    EXPECT_FALSE(quizDateId("dailyquiz"));
    EXPECT_EQ(parseInt("123"), 123);
    EXPECT_FALSE(parseInt("-1"));
    EXPECT_EQ(parseInt("-1", true), -1);
    EXPECT_FALSE(parseInt("12a"));
    EXPECT_FALSE(parseInt(""));
}

TEST(Crypto, TokensAreLongRandomAndPasswordsUseArgon2id) {
    ASSERT_TRUE(cryptoInit());
    std::string a = randomToken(), b = randomToken();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, b);
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::string h = hashPassword("correct horse");
    EXPECT_EQ(h.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(verifyPassword(h, "correct horse"));
    EXPECT_FALSE(verifyPassword(h, "correct horsf"));
    EXPECT_FALSE(verifyPassword("", "x"));
    EXPECT_TRUE(constantTimeEqual("abc", "abc"));
    EXPECT_FALSE(constantTimeEqual("abc", "abd"));
    EXPECT_FALSE(constantTimeEqual("abc", "ab"));
    std::string code = randomUserCode();
    EXPECT_EQ(code.size(), 9u);
    EXPECT_EQ(code[4], '-');
}

TEST(StaticFiles, OnlyPlainFilesInsideTheTreeAreServed) {
    TempDir dir;
    namespace fs = std::filesystem;
    const std::string root = dir / "content";
    fs::create_directories(root + "/main-puzzle");
    std::ofstream(root + "/main-puzzle/category-metadata.json") << "{\"icon-pack-version\":1}";
    std::ofstream(dir / "secret.txt") << "outside";
    ASSERT_EQ(::symlink((dir / "secret.txt").c_str(), (root + "/main-puzzle/leak.json").c_str()), 0);
    struct Case {
        const char* path;
        bool served;
    } cases[] = {
        {"main-puzzle/category-metadata.json", true},
        {"main-puzzle", false},  // a folder: no listing
        {"main-puzzle/", false},
        {"main-puzzle/missing.json", false},
        {"../secret.txt", false},
        {"main-puzzle/../../secret.txt", false},
        {"main-puzzle/./category-metadata.json", false},
        {"/etc/passwd", false},
        {"main-puzzle\\category-metadata.json", false},
        {"main-puzzle/.hidden", false},
        {"main-puzzle/leak.json", false},  // a link out of the tree
        {"main-puzzle/category-metadata.json%00.png", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(resolveStaticPath(root, c.path).has_value(), c.served) << c.path;

    Request req;
    Reply ok = serveStatic(root, "main-puzzle/category-metadata.json", req);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.fileSize, 23u);
    EXPECT_EQ(ok.contentType, "application/json");
    std::string etag;
    for (const auto& [k, v] : ok.headers)
        if (k == "ETag") etag = v;
    ASSERT_FALSE(etag.empty());
    req.headers["if-none-match"] = etag;
    EXPECT_EQ(serveStatic(root, "main-puzzle/category-metadata.json", req).status, 304);
    req.headers["if-none-match"] = "\"other\"";
    EXPECT_EQ(serveStatic(root, "main-puzzle/category-metadata.json", req).status, 200);
    EXPECT_EQ(serveStatic(root, "../secret.txt", req).status, 404);
}
