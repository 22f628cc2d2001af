// DesktopPlatform.cpp: the desktop platform side.
#include "platform/DesktopPlatform.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/GameConfig.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/MainQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/MessageBox.h"
#include "engine/services/OpenUrl.h"
#include "platform/HouseAdCard.h"
#include "platform/PlatformBridge.h"

namespace {

bool isLoopbackUrl(const std::string& url) {
    return url.find("://127.") != std::string::npos || url.find("://localhost") != std::string::npos ||
           url.find("://[::1]") != std::string::npos;
}

std::string urlEncode(const std::string& v) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : v) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string writablePathOf(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return eng::FileUtils::getInstance()->getWritablePath() + name;
}

}  // namespace

std::string DesktopPlatform::analyticsLine(double time, const char* channel, const std::string& name,
                                           const std::string& params) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("time");
    w.Double(time);
    w.Key("channel");
    w.String(channel);
    w.Key("name");
    w.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    w.Key("params");
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(params.c_str(), params.size());
    if (params.empty()) {
        w.StartObject();
        w.EndObject();
    } else if (!d.HasParseError()) {
        d.Accept(w);
    } else {
        w.String(params.c_str(), static_cast<rapidjson::SizeType>(params.size()));
    }
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

std::string DesktopPlatform::countryFromLocale(const std::string& locale) {
    size_t us = locale.find('_');
    if (us == std::string::npos || us + 3 > locale.size()) return "";
    std::string c = locale.substr(us + 1, 2);
    for (char ch : c)
        if (ch < 'A' || ch > 'Z') return "";
    return c;
}

void DesktopPlatform::appendAnalytics(const char* channel, const std::string& name, const std::string& params) {
    const std::string path = writablePathOf(GameConfig::getInstance().analyticsFile);
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    std::string line = analyticsLine(eng::Clock::getInstance().wallTime(), channel, name, params) + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

void DesktopPlatform::trackEvent(const std::string& name, const std::string& params) {
    appendAnalytics("general", name, params);
}

void DesktopPlatform::trackFirebaseEvent(const std::string& name, const std::string& params) {
    appendAnalytics("remote", name, params);
}

bool DesktopPlatform::fetchRemoteConfig() {
    const GameConfig& cfg = GameConfig::getInstance();
    if (!cfg.remoteConfigUrl.empty()) {
        eng::HttpClient::getInstance().get(cfg.remoteConfigUrl, {}, [](const eng::HttpResponse& r) {
            if (r.succeeded && r.statusCode == 200) handleRemoteConfig(r.bodyString());
        });
        return true;
    }
    if (cfg.remoteConfigFile.empty()) return false;
    const std::string path = writablePathOf(cfg.remoteConfigFile);
    auto* fu = eng::FileUtils::getInstance();
    std::string full = fu->isFileExist(path) ? path : fu->fullPathForFilename(cfg.remoteConfigFile);
    if (full.empty()) return false;
    std::string text = fu->getStringFromFile(full);
    eng::MainQueue::post([text] { handleRemoteConfig(text); });
    return true;
}

int DesktopPlatform::getOS() { return GameConfig::getInstance().osCode; }

bool DesktopPlatform::isInternetAvailable() {
    // The local content server needs no outside network.
    if (isLoopbackUrl(GameConfig::getInstance().contentServerUrl)) return true;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next)
        up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}

std::string DesktopPlatform::getCountryCode() {
    const GameConfig& cfg = GameConfig::getInstance();
    if (!cfg.countryCode.empty()) return cfg.countryCode;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string c = countryFromLocale(v);
        if (!c.empty()) return c;
    }
    return "US";
}

void DesktopPlatform::showConfirmDialog(const std::string& title, const std::string& message) {
    eng::MessageBox::confirm(title, message, [](bool yes) {
        int v = yes ? 1 : 0;
        eng::MainQueue::post([v] { handleConfirmAction(v); });
    });
}

void DesktopPlatform::showBannerAd() {
    // The house banner fills the width of the frame at the usual banner aspect of 320 x 50.
    eng::Size frame = eng::Director::getInstance()->getFrameSize();
    int w = frame.width > 0 ? static_cast<int>(frame.width) : 640;
    int h = w * 50 / 320;
    eng::MainQueue::post([w, h] { handleBannerAdLoaded(w, h); });
}

void DesktopPlatform::showHouseAd(const std::string& kind, std::function<void()> done) {
    const double seconds = GameConfig::getInstance().houseAdSeconds;
    if (presenter_) {
        presenter_(kind, seconds, std::move(done));
        return;
    }
    // In the window the card shows above the running scene; with no scene there is nothing to
    // draw it over, and the ad just takes its time.
    if (eng::Director::getInstance()->getRunningScene() && HouseAdCard::present(kind, seconds, std::move(done)))
        return;
    auto* scheduler = eng::Director::getInstance()->getScheduler();
    if (!scheduler) {
        eng::MainQueue::post(std::move(done));
        return;
    }
    scheduler->schedule([done](float) { done(); }, this, 0, 0, static_cast<float>(seconds), false,
                        "house-ad-" + std::to_string(++adSerial_));
}

void DesktopPlatform::showFullscreenAd(const std::string&, bool) {
    showHouseAd("fullscreen", [] {});
}

void DesktopPlatform::watchVideoAd(int) {
    showHouseAd("rewarded", [] { handleGiveMoreCoins(R"({"type":"watch-video","coins":15})"); });
}

namespace {
// The phone's social SDK reports a finished like or follow; here opening our page is the action.
void openSocialPage(const std::string& url, const std::string& achievementId) {
    if (!eng::OpenUrl::open(url)) return;
    eng::MainQueue::post([achievementId] { handleAchievementUnlocked(achievementId); });
}
}  // namespace

void DesktopPlatform::likeFB() { openSocialPage(GameConfig::getInstance().likePageUrl, "like_fb"); }

void DesktopPlatform::followTwitter() { openSocialPage(GameConfig::getInstance().followPageUrl, "follow_twitter"); }


void DesktopPlatform::onRateApp() {
    // The player learns when no browser took the rating page.
    const std::string& url = GameConfig::getInstance().rateUrl;
    if (!eng::OpenUrl::open(url))
        eng::MessageBox::show("Rate the App", "The rating page could not be opened. You will find it at " + url);
}

void DesktopPlatform::supportEmail(const std::string& text) {
    // The game writes "COHORT : %d\nGAME ID : %s\n": the support form opens with both filled in.
    auto field = [&](const std::string& label) {
        size_t at = text.find(label + " : ");
        if (at == std::string::npos) return std::string();
        at += label.size() + 3;
        return text.substr(at, text.find('\n', at) - at);
    };
    const std::string url = GameConfig::getInstance().supportUrl + "?cohort=" + urlEncode(field("COHORT")) +
                            "&gameid=" + urlEncode(field("GAME ID"));
    if (eng::OpenUrl::open(url)) return;
    eng::MessageBox::show("Support", "Write to " + GameConfig::getInstance().supportEmail + "\n\n" + text);
}

void DesktopPlatform::requestUserData() { eng::OpenUrl::open(GameConfig::getInstance().dataRequestUrl); }

bool DesktopPlatform::isUpdateAvailable() { return GameConfig::getInstance().updateAvailable || updateRequired_; }

int DesktopPlatform::compareVersions(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.') x = x * 10 + (std::isdigit(static_cast<unsigned char>(a[i])) ? a[i] - '0' : 0), ++i;
        while (j < b.size() && b[j] != '.') y = y * 10 + (std::isdigit(static_cast<unsigned char>(b[j])) ? b[j] - '0' : 0), ++j;
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    return 0;
}

void DesktopPlatform::checkForUpdate() {
    const std::string& url = GameConfig::getInstance().versionUrl;
    if (url.empty()) return;
    eng::HttpRequest r;
    r.url = url;
    r.strict = true;
    r.tag = "version";
    eng::HttpClient::getInstance().send(std::move(r), [this](const eng::HttpResponse& resp) {
        if (!resp.succeeded || resp.statusCode != 200) return;
        rapidjson::Document d;
        const std::string body = resp.bodyString();
        d.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
        if (d.HasParseError() || !d.IsObject()) return;
        auto it = d.FindMember("minimum");
        if (it == d.MemberEnd() || !it->value.IsString()) return;
        updateRequired_ = compareVersions(TAVORA_VERSION, it->value.GetString()) < 0;
    });
}

void DesktopPlatform::startDownload(const std::string& url, const std::string& destination,
                                    const std::string& reportName) {
    eng::MainQueue::beginTask();
    std::thread([url, destination, reportName] {
        auto last = std::make_shared<int>(-2);
        auto progress = [reportName, last](uint64_t now, uint64_t total) {
            if (total == 0) return;
            // 100 is the completion report, sent once the file is in place.
            int p = static_cast<int>(now * 99 / total);
            if (p == *last) return;
            *last = p;
            handleDownloadProgress(reportName, p);
        };
        bool ok = eng::HttpClient::getInstance().downloadToFile(url, destination, progress);
        eng::MainQueue::post([reportName, ok] {
            handleDownloadProgress(reportName, ok ? 100 : -1);
            eng::MainQueue::endTask();
        });
    }).detach();
}

void DesktopPlatform::downloadFile(const std::string& url, const std::string& destination,
                                   const std::string& fileName) {
    startDownload(url, destination, fileName);
}

void DesktopPlatform::downloadFileFromAWS(const std::string& key, const std::string& destination) {
    startDownload(GameConfig::getInstance().contentStoreUrl + key, destination, key);
}

namespace {
void reportLogin(const std::string& uid, const std::string& atkn) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("uid");
    w.String(uid.c_str());
    w.Key("atkn");
    w.String(atkn.c_str());
    w.EndObject();
    handleFBConnectSuccess();
    handleFBAuthParams(std::string(buf.GetString(), buf.GetSize()));
}
}  // namespace

void DesktopPlatform::connectFB() {
    std::string uid, atkn;
    if (DeviceSignIn::loadSaved(uid, atkn)) {
        reportLogin(uid, atkn);
        return;
    }
    signIn_.start(GameConfig::getInstance().gameServerUrl, [](bool ok, const std::string& u, const std::string& t) {
        if (ok) reportLogin(u, t);
    });
}

void DesktopPlatform::fbLogout() {
    signIn_.cancel();
    DeviceSignIn::revokeSaved(GameConfig::getInstance().gameServerUrl);
}

bool DesktopPlatform::isFBConnected() {
    std::string uid, atkn;
    return DeviceSignIn::loadSaved(uid, atkn);
}
