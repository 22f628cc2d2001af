// GameConfig.cpp: defaults and the two-file overlay of the installation settings.
#include "app/GameConfig.h"

#include <rapidjson/document.h>

#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"

namespace {

// The server scripts/play starts (tavora-server behind its local certificate authority).
constexpr const char* kLocalServer = "https://127.0.0.1:8765/";

// Like the three readers below, leaves the target alone when the key is missing or has the wrong
// type. This is what lets a second file override single settings and keep the rest.
void readString(const rapidjson::Value& o, const char* key, std::string& out) {
    auto it = o.FindMember(key);
    if (it != o.MemberEnd() && it->value.IsString())
        out.assign(it->value.GetString(), it->value.GetStringLength());
}

void readBool(const rapidjson::Value& o, const char* key, bool& out) {
    auto it = o.FindMember(key);
    if (it != o.MemberEnd() && it->value.IsBool()) out = it->value.GetBool();
}

// Only whole numbers that fit an int count; 2.0 or "2" leaves the old value.
void readInt(const rapidjson::Value& o, const char* key, int& out) {
    auto it = o.FindMember(key);
    if (it != o.MemberEnd() && it->value.IsInt()) out = it->value.GetInt();
}

// Accepts integers too, so 3 and 3.0 mean the same.
void readDouble(const rapidjson::Value& o, const char* key, double& out) {
    auto it = o.FindMember(key);
    if (it != o.MemberEnd() && it->value.IsNumber()) out = it->value.GetDouble();
}

}  // namespace

// Built on first use with the defaults already in place, so the settings can be read before load()
// has run.
GameConfig& GameConfig::getInstance() {
    static GameConfig instance;
    return instance;
}

GameConfig::GameConfig() { resetToDefaults(); }

// load() starts here, so nothing from an earlier load survives. A new setting needs a value here
// and a reader in applyJson(), or it keeps a stale value on reload or cannot be configured.
void GameConfig::resetToDefaults() {
    // The base ends in a slash, so the parts are appended without one of their own.
    const std::string base = kLocalServer;
    contentServerUrl = base + "content/";
    contentStoreUrl = base + "store/";
    timeServiceUrl = base + "time";
    gameServerUrl = base;
    dataRequestUrl = base + "data-request/";
    emailServiceUrl = base + "api/addEmail";
    uploadSecret.clear();
    storeIdAndroid = "com.tavora.crossword";
    storeIdAmazon = "com.tavora.crossword";
    storeIdApple = "0";
    supportEmail = "support@tavora.invalid";
    moreAppsUrl = base + "more-apps";
    moreAppsScheme = "tavora";
    rateUrl = base + "rate";
    followPageUrl = base + "follow";
    likePageUrl = base + "like";
    bridgeClass = "org/tavora/crossword/PlatformBridge";
    remoteConfigFile = "remote-config.json";
    remoteConfigUrl.clear();
    analyticsFile = "analytics.jsonl";
    houseAdSeconds = 3.0;
    osCode = 2;
    countryCode.clear();
    updateAvailable = false;
    caFile.clear();
    supportUrl = base + "support";
    versionUrl = base + "version.json";
    accountUrl = base + "account";
    updateUrl.clear();
    phoneStoreLinks = false;
}

bool GameConfig::applyJson(const std::string& json) {
    rapidjson::Document d;
    // The iterative parser keeps deeply nested text from using up the call stack.
    d.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    // Tested before the first field is written, so rejected text changes nothing. Past this point
    // the answer is true, even if no key was known or each had the wrong type.
    if (d.HasParseError() || !d.IsObject()) return false;
    readString(d, "content_server_url", contentServerUrl);
    readString(d, "content_store_url", contentStoreUrl);
    readString(d, "time_service_url", timeServiceUrl);
    readString(d, "game_server_url", gameServerUrl);
    readString(d, "data_request_url", dataRequestUrl);
    readString(d, "email_service_url", emailServiceUrl);
    readString(d, "upload_secret", uploadSecret);
    readString(d, "store_id_android", storeIdAndroid);
    readString(d, "store_id_amazon", storeIdAmazon);
    readString(d, "store_id_apple", storeIdApple);
    readString(d, "support_email", supportEmail);
    readString(d, "more_apps_url", moreAppsUrl);
    readString(d, "more_apps_scheme", moreAppsScheme);
    readString(d, "rate_url", rateUrl);
    readString(d, "follow_page_url", followPageUrl);
    readString(d, "like_page_url", likePageUrl);
    readString(d, "bridge_class", bridgeClass);
    readString(d, "remote_config_file", remoteConfigFile);
    readString(d, "remote_config_url", remoteConfigUrl);
    readString(d, "analytics_file", analyticsFile);
    readDouble(d, "house_ad_seconds", houseAdSeconds);
    readInt(d, "os_code", osCode);
    readString(d, "country_code", countryCode);
    readBool(d, "update_available", updateAvailable);
    readString(d, "ca_file", caFile);
    readString(d, "support_url", supportUrl);
    readString(d, "version_url", versionUrl);
    readString(d, "account_url", accountUrl);
    readString(d, "update_url", updateUrl);
    readBool(d, "phone_store_links", phoneStoreLinks);
    return true;
}

bool GameConfig::load() {
    resetToDefaults();
    auto* fu = eng::FileUtils::getInstance();
    bool ok = true;
    std::string root = fu->getResourceRoot();
    // An empty root stays empty, which makes the path relative; adding the slash anyway would
    // point at the file system's root.
    if (!root.empty() && root.back() != '/') root += '/';
    const std::string packaged = root + "config.json";
    const std::string local = fu->getWritablePath() + "config.json";
    // Order decides who wins: the writable file comes second. With house_ad_seconds 5 in the
    // packaged file and 2 in the writable one the result is 2, while a key found only in the
    // packaged file stays.
    for (const std::string& path : {packaged, local}) {
        // A missing file is normal and does not count as a failure.
        if (!fu->isFileExist(path)) continue;
        // The loop goes on after a bad file, so a broken packaged file still lets the writable one
        // apply, though load() then returns false.
        if (!applyJson(fu->getStringFromFile(path))) ok = false;
    }
    return ok;
}

// "ca.pem" becomes a path in the writable folder and "/etc/ca.pem" stays as it is. Empty must stay
// empty: with the folder put in front it would no longer select the system store.
std::string GameConfig::caFilePath() const {
    if (caFile.empty() || caFile[0] == '/') return caFile;
    return eng::FileUtils::getInstance()->getWritablePath() + caFile;
}

// Passes on the values as they stand now, so it belongs after load(), and a later change to these
// fields needs another call.
void GameConfig::configureHttp() const {
    auto& http = eng::HttpClient::getInstance();
    http.setCaFile(caFilePath());
    // The game's own API: no redirects, TLS unless on loopback.
    http.setStrictPrefixes({gameServerUrl, timeServiceUrl, emailServiceUrl});
}
