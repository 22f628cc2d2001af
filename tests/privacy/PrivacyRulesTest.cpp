// PrivacyRulesTest.cpp: SHA-256 and HMAC test vectors, the upload body, the other-apps scheme,
// store and update links, the support body and the version document.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "app/GameConfig.h"
#include "privacy/DataCollectionManager.h"
#include "privacy/PrivacyRules.h"

using DCM = DataCollectionManager;
namespace pr = privacy_rules;

// DCM::SHA256 gets a bare character pointer, so a message can only end at its first NUL byte; no
// case here contains one. Results are compared as 64 lower-case hex digits. The long cases take
// the hash over several 64-byte blocks, the last one over 15,625 full blocks plus padding.
TEST(Sha256, AgreesWithTheFipsVectors) {
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        // 55, 56 and 64 bytes: the padding's edges.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // A failure prints the length instead of the text, which would be a million characters for the
    // last case.
    for (const Case& c : cases) EXPECT_EQ(DCM::SHA256(c.text.c_str()), c.digest) << c.text.size();
}

// The streaming calls must run in the order Init, Update, Final, all on one context that carries
// the unfinished block between updates. The one-shot SHA256 serves as the reference.
TEST(Sha256, FeedingInPiecesGivesTheSameDigest) {
    const std::string text(1000, 'x');
    DCM::Sha256Context ctx;
    DCM::SHA256Init(ctx);
    // 1000 bytes in steps of 7 make 142 full pieces (994 bytes) and a last piece of 6, which the
    // min() cuts to size. As 7 does not divide 64, block boundaries fall inside pieces: the first
    // 9 pieces fill 63 bytes and the tenth straddles the block's end.
    for (size_t i = 0; i < text.size(); i += 7) DCM::SHA256Update(ctx, text.data() + i, std::min<size_t>(7, text.size() - i));
    uint8_t d[32];
    DCM::SHA256Final(ctx, d);
    char hex[65];
    // Two digits and a terminator are written per byte, and the next byte's digits overwrite that
    // terminator. The last write starts at hex + 62 and puts its NUL at index 64, which is why the
    // buffer holds 65.
    for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
    EXPECT_EQ(std::string(hex), DCM::SHA256(text.c_str()));
}

// HMAC-SHA-256 pads a key of up to 64 bytes and replaces a longer one by its digest. The 4- and
// 20-byte keys take the first way, the 131-byte keys the second. Key and data go in as strings, so
// their lengths travel with them.
TEST(HmacSha256, AgreesWithTheRfc4231Vectors) {
    struct Case {
        std::string key, data;
        const char* mac;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases) EXPECT_EQ(DCM::HMACSHA256(c.key, c.data), c.mac) << c.data;
}

TEST(EmailBody, IsValidJsonWhateverTheAddressHolds) {
    // The address holds a quote, which would end the JSON string early if copied as it is. The id
    // holds a backslash before a 1, which is no legal JSON escape, and a raw newline, which JSON
    // forbids inside strings. Parsing and then comparing shows that escaping keeps the body valid
    // and the values unchanged.
    const std::string body = pr::emailJson("a\"b@x", "crossword", "android", "10.0.0.1", "id\\1\n");
    rapidjson::Document d;
    d.Parse(body.c_str());
    ASSERT_FALSE(d.HasParseError()) << body;
    EXPECT_STREQ(d["email"].GetString(), "a\"b@x");
    EXPECT_STREQ(d["fbid"].GetString(), "id\\1\n");
    // The service reads the members in this order.
    EXPECT_EQ(body.find("{\"email\":"), 0u);
    // A parsed document does not prove the order of the text, so the order is checked by position
    // in the raw body.
    EXPECT_LT(body.find("\"appName\""), body.find("\"os\""));
    EXPECT_LT(body.find("\"ipAddress\""), body.find("\"fbid\""));
}

// The address may be a bare root, with or without its slash, or already end in the service path;
// all three give the same result. The upload tests use both styles: the fixture configures the
// full path, the plain-http case a root. dataRequestPage likewise joins with one slash either way.
TEST(UploadAddress, NamesTheServicePathOnce) {
    EXPECT_EQ(pr::uploadUrl("https://h:1/"), "https://h:1/api/addEmail");
    EXPECT_EQ(pr::uploadUrl("https://h:1"), "https://h:1/api/addEmail");
    EXPECT_EQ(pr::uploadUrl("https://h:1/api/addEmail"), "https://h:1/api/addEmail");
    EXPECT_EQ(pr::dataRequestPage("https://h/data-request", "license"), "https://h/data-request/license");
    EXPECT_EQ(pr::dataRequestPage("https://h/data-request/", "adconsent"), "https://h/data-request/adconsent");
}

TEST(MoreAppsScheme, BackOpenOrRefuse) {
    using K = pr::SchemeAction::Kind;
    struct Case {
        const char* url;
        bool phone;
        K kind;
        const char* target;
    } cases[] = {
        {"tavora:back", false, K::Back, ""},
        {"tavora://back", false, K::Back, ""},
        {"TAVORA:back", false, K::Back, ""},
        {"tavora:https://apps.example/app?id=7", false, K::Open, "https://apps.example/app?id=7"},
        {"tavora:http://apps.example/", false, K::Open, "http://apps.example/"},
        {"tavora:file:///etc/passwd", false, K::Refuse, "file:///etc/passwd"},
        {"tavora:javascript:alert(1)", false, K::Refuse, "javascript:alert(1)"},
        {"tavora:https://", false, K::Refuse, "https://"},
        {"tavora:market://details?id=x", false, K::Refuse, "market://details?id=x"},
        {"tavora:market://details?id=x", true, K::Open, "market://details?id=x"},
        {"tavora:", false, K::Refuse, ""},
        {"https://apps.example/", false, K::Ignore, ""},
        {"other:back", false, K::Ignore, ""},
    };
    for (const Case& c : cases) {
        pr::SchemeAction a = pr::moreAppsAction(c.url, "tavora", c.phone);
        EXPECT_EQ(a.kind, c.kind) << c.url;
        // A refusal still reports the address it turned down; for Back and Ignore the target is
        // not compared.
        if (c.kind == K::Open || c.kind == K::Refuse) EXPECT_EQ(a.target, c.target) << c.url;
    }
}

// updateLink first takes updateUrl if it is a web link. Otherwise the system number picks the
// store (1 Apple, 2 Google Play, 3 Amazon) and phoneStoreLinks picks between a store-app link and
// a web page.
TEST(StoreLinks, TheDesktopNeverGetsAStoreAppLink) {
    GameConfig& cfg = GameConfig::getInstance();
    cfg.resetToDefaults();
    cfg.storeIdAndroid = "org.tavora.game";
    cfg.storeIdApple = "123";
    cfg.storeIdAmazon = "org.tavora.amzn";
    struct Case {
        int os;
        bool phone;
        std::string updateUrl;
        const char* link;
    } cases[] = {
        {2, false, "", "https://play.google.com/store/apps/details?id=org.tavora.game"},
        {1, false, "", "https://apps.apple.com/app/id123"},
        {3, false, "", "https://www.amazon.com/gp/mas/dl/android?p=org.tavora.amzn"},
        {2, true, "", "market://details?id=org.tavora.game"},
        {1, true, "", "itms-apps://itunes.apple.com/app/id123"},
        {2, false, "https://127.0.0.1:8765/release", "https://127.0.0.1:8765/release"},
        {2, true, "https://127.0.0.1:8765/release", "https://127.0.0.1:8765/release"},
        // A release page that is not a web link is not followed.
        {2, false, "file:///tmp/x", "https://play.google.com/store/apps/details?id=org.tavora.game"},
    };
    // The configuration is a shared singleton, so both fields are set in each round; otherwise an
    // updateUrl from one case would decide the next.
    for (const Case& c : cases) {
        cfg.phoneStoreLinks = c.phone;
        cfg.updateUrl = c.updateUrl;
        EXPECT_EQ(pr::updateLink(cfg, c.os), c.link) << c.os << c.phone << c.updateUrl;
    }
    // The reset drops the test's store ids, and the link must be https with the default settings
    // too. rfind with position 0 can match only at the start, so it acts as a prefix test.
    cfg.resetToDefaults();
    EXPECT_EQ(pr::updateLink(cfg, 2).rfind("https://", 0), 0u);
}

TEST(SupportBody, RoundTripsCohortAndGameId) {
    const std::string body = pr::supportBody(4, "u-77");
    EXPECT_EQ(body, "COHORT : 4\nGAME ID : u-77\n");
    int cohort = 0;
    std::string id = "x";
    ASSERT_TRUE(pr::parseSupportBody(body, cohort, id));
    EXPECT_EQ(cohort, 4);
    EXPECT_EQ(id, "u-77");
    // id still holds "u-77" here, so reading back an empty string proves that the parser
    // overwrites it instead of leaving the old value.
    ASSERT_TRUE(pr::parseSupportBody(pr::supportBody(0, ""), cohort, id));
    EXPECT_EQ(id, "");
    EXPECT_FALSE(pr::parseSupportBody("help", cohort, id));
    // Both labels are present, but the cohort is not a number, so the whole body is rejected.
    EXPECT_FALSE(pr::parseSupportBody("COHORT : x\nGAME ID : 1\n", cohort, id));
    // The value is percent-encoded, or its "&" would start a new parameter. The separator is "?"
    // for a bare address and "&" once a query exists.
    EXPECT_EQ(pr::withQuery("https://h/support", "game_id", "a b&c"), "https://h/support?game_id=a%20b%26c");
    EXPECT_EQ(pr::withQuery("https://h/s?x=1", "k", "v"), "https://h/s?x=1&k=v");
}

// An update is required when the current version is below the minimum, or below a release marked
// critical. Being equal to the minimum is enough to carry on, and a critical 1.0 does not force
// 1.0.0 to update. An unusable page address is dropped without changing the verdict, and a
// document that is broken or not an object requires nothing.
TEST(VersionDocument, UpdateOnlyBelowTheMinimumOrACriticalRelease) {
    struct Case {
        const char* json;
        const char* current;
        bool required;
        const char* page;
    } cases[] = {
        {R"({"version":"1.2.0","minimum":"1.1.0","url":"https://h/release"})", "1.1.0", false, "https://h/release"},
        {R"({"version":"1.2.0","minimum":"1.1.0"})", "1.0.9", true, ""},
        {R"({"version":"1.2.0","minimum":"1.2.0","store":"https://h/store/page"})", "1.1.0", true, "https://h/store/page"},
        {R"({"version":"1.10.0","critical":true})", "1.9.0", true, ""},
        {R"({"version":"1.10.0","critical":false})", "1.9.0", false, ""},
        {R"({"version":"1.0","critical":true})", "1.0.0", false, ""},
        {R"({"min_version":"2","release_page":"javascript:x"})", "1.5", true, ""},
        {R"([1,2])", "1.0", false, ""},
        {"{\"version\":", "1.0", false, ""},
    };
    for (const Case& c : cases) {
        // A fresh string per case keeps one document's page from showing up in the next result.
        std::string page;
        EXPECT_EQ(pr::updateRequired(c.json, c.current, page), c.required) << c.json;
        EXPECT_EQ(page, c.page) << c.json;
    }
    // Parts compare as numbers: 10 beats 9, though as text "1.10" sorts before "1.9". Absent parts
    // count as zero, so "1.0" equals "1.0.0".
    EXPECT_EQ(pr::compareVersions("1.10", "1.9"), 1);
    EXPECT_EQ(pr::compareVersions("1.0", "1.0.0"), 0);
    EXPECT_EQ(pr::compareVersions("0.9.9", "1"), -1);
}
