// GameConfigTest.cpp: installation settings: defaults, the packaged file and the local override.
#include <gtest/gtest.h>

#include "tests/app/GameTestEnv.h"

// Checks how GameConfig settles its values through load and applyJson: built-in defaults first,
// then a file in the resource folder, then one in the writable folder.
class Config : public GameTest {};

TEST_F(Config, DefaultsPointAtTheLocalServerWithUploadOff) {
    GameConfig& c = GameConfig::getInstance();
    EXPECT_TRUE(c.load());
    // rfind with position 0 tests for a prefix, because it can match only at the start.
    for (const std::string* url : {&c.contentServerUrl, &c.contentStoreUrl, &c.timeServiceUrl, &c.gameServerUrl,
                                   &c.dataRequestUrl, &c.emailServiceUrl, &c.moreAppsUrl})
        EXPECT_EQ(url->rfind("https://127.0.0.1:", 0), 0u) << *url;
    EXPECT_TRUE(c.uploadSecret.empty());
    EXPECT_FALSE(c.uploadEnabled());
    EXPECT_EQ(c.analyticsFile, "analytics.jsonl");
}

TEST_F(Config, WritableFileOverridesPackagedFileKeyByKey) {
    writeRaw(res + "config.json", R"({"game_server_url":"http://127.0.0.1:9/g","upload_secret":"s1","os_code":1})");
    // The two files share upload_secret alone, so the other packaged keys must survive. The
    // unknown key must not fail the load.
    writeRaw(data + "config.json", R"({"upload_secret":"s2","house_ad_seconds":0.5,"unknown":true})");
    GameConfig& c = GameConfig::getInstance();
    EXPECT_TRUE(c.load());
    EXPECT_EQ(c.gameServerUrl, "http://127.0.0.1:9/g");
    EXPECT_EQ(c.uploadSecret, "s2");
    EXPECT_TRUE(c.uploadEnabled());
    EXPECT_EQ(c.osCode, 1);
    EXPECT_DOUBLE_EQ(c.houseAdSeconds, 0.5);
}

TEST_F(Config, BrokenFileIsIgnored) {
    writeRaw(res + "config.json", R"({"os_code":3})");
    // Cut off after the comma, so load reports failure, yet the packaged os_code of 3 stays in
    // force.
    writeRaw(data + "config.json", R"({"os_code":1,)");
    GameConfig& c = GameConfig::getInstance();
    EXPECT_FALSE(c.load());
    EXPECT_EQ(c.osCode, 3);
    EXPECT_FALSE(c.applyJson("[]"));
    EXPECT_TRUE(c.applyJson(R"({"os_code":"two"})"));  // wrong type: kept
    EXPECT_EQ(c.osCode, 3);
}
