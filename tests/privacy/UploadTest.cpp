// UploadTest.cpp: the e-mail upload against a loopback HTTPS server: valid JSON, a MAC over the
// exact bytes, and nothing sent without consent, a secret, https or any value.
#include <rapidjson/document.h>

#include "PrivacyFixture.h"
#include "platform/PlatformBridge.h"
#include "privacy/DataCollectionManager.h"

// Starts each test with all the conditions for an upload met: an https service, a secret and
// stored consent. A test can then take one away and know that it alone blocked the send. The base
// SetUp has to run first, because it resets the configuration that startServer and the secret
// assignment then fill in.
class Upload : public PrivacyTest {
protected:
    void SetUp() override {
        PrivacyTest::SetUp();
        startServer(true);
        ASSERT_TRUE(server->ok());
        server->route("/api/addEmail", {200, "application/json", "{\"ok\":true}"});
        GameConfig::getInstance().uploadSecret = "correcthorsebatterystaple";
        store()->setIntegerForKey(DataCollectionManager::kConsentKey, 1);
        store()->flush();
    }
};

// The upload runs asynchronously: settle() steps frames until the worker is idle and the reply is
// handled, and only then are the recorded requests read.
TEST_F(Upload, ServerReceivesValidJsonWithAMatchingMac) {
    handleCollectUserData("a\"b@x", "10.1.2.3", "fb-9");
    ASSERT_TRUE(settle());
    auto reqs = server->requests();
    ASSERT_EQ(reqs.size(), 1u);
    const fixture::Request& r = reqs[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/api/addEmail");
    EXPECT_EQ(r.headers.at("content-type"), "application/json; charset=utf-8");
    rapidjson::Document d;
    // Parsing takes the length received, so the check covers the recorded body itself and does not
    // depend on a terminator.
    d.Parse(r.body.c_str(), r.body.size());
    ASSERT_FALSE(d.HasParseError()) << r.body;
    EXPECT_STREQ(d["email"].GetString(), "a\"b@x");
    EXPECT_STREQ(d["appName"].GetString(), "crossword");
    EXPECT_STREQ(d["os"].GetString(), "android");
    EXPECT_STREQ(d["ipAddress"].GetString(), "10.1.2.3");
    EXPECT_STREQ(d["fbid"].GetString(), "fb-9");
    // The server recomputes the MAC over the bytes it received, with the shared secret.
    EXPECT_EQ(r.headers.at("authentication"), DataCollectionManager::HMACSHA256("correcthorsebatterystaple", r.body));
    // A plain digest of secret plus body is a different construction from HMAC and must not be
    // what the header carries.
    EXPECT_NE(r.headers.at("authentication"),
              DataCollectionManager::SHA256(("correcthorsebatterystaple" + r.body).c_str()));
}

// The scripted system number has to be set before sending, as it decides the "os" member: 1 gives
// "ios". The call also shows that one filled value is enough, since the other two are empty.
TEST_F(Upload, TheSystemNameFollowsTheOs) {
    platform().script.os = 1;
    EXPECT_TRUE(DataCollectionManager::getInstance()->sendUserData("p@x", "", ""));
    ASSERT_TRUE(settle());
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_NE(server->requests()[0].body.find("\"os\":\"ios\""), std::string::npos);
}

TEST_F(Upload, NothingIsSentWithoutEverythingInPlace) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::string email;
    } cases[] = {
        {"all three values empty", [] {}, ""},
        {"no secret", [] { GameConfig::getInstance().uploadSecret.clear(); }, "p@x"},
        {"consent declined", [] { eng::SettingsStore::getInstance()->setIntegerForKey(DataCollectionManager::kConsentKey, 0); }, "p@x"},
        {"never asked", [] { eng::SettingsStore::getInstance()->deleteValueForKey(DataCollectionManager::kConsentKey); }, "p@x"},
        {"plain http", [this] {
             GameConfig::getInstance().emailServiceUrl = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
         }, "p@x"},
    };
    // Saved before the loop because the plain-http case overwrites the address; each round puts it
    // back along with the secret and consent before breaking one condition.
    const std::string service = GameConfig::getInstance().emailServiceUrl;
    for (const Case& c : cases) {
        GameConfig::getInstance().uploadSecret = "correcthorsebatterystaple";
        GameConfig::getInstance().emailServiceUrl = service;
        store()->setIntegerForKey(DataCollectionManager::kConsentKey, 1);
        c.setup();
        EXPECT_FALSE(DataCollectionManager::getInstance()->sendUserData(c.email, "", "")) << c.what;
        // Settling first gives a wrongly queued request time to arrive; counting at once could
        // miss it.
        ASSERT_TRUE(settle());
        EXPECT_EQ(server->requests().size(), 0u) << c.what;
    }
}
