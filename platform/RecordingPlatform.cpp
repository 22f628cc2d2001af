// RecordingPlatform.cpp: recorded outgoing calls and scripted answers.
#include "platform/RecordingPlatform.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/MainQueue.h"
#include "platform/PlatformCallbacks.h"

namespace {

// Stands in for a phone: each platform method stores its name and arguments in calls_, then
// answers from script. Methods whose answer comes later post a callback to the main queue instead
// of calling it directly, so the caller returns first. Tests set the script beforehand and
// afterwards read the log through count, lastArgs, methods or callsJson. The one shared instance
// is also the fallback of getPlatformSide, and is built on first use.
RecordingPlatform& defaultSide() {
    static RecordingPlatform side;
    return side;
}

// Null means no side is installed, and getPlatformSide then falls back to the default one. The
// pointer is borrowed, so its owner must uninstall it before destroying the object.
PlatformSide* gSide = nullptr;

// Returns whether the text was understood, not the value itself, which goes to out. Matching is
// case-sensitive: "yes" sets true, while "Yes" returns false and leaves out as it was.
bool parseBool(const std::string& v, bool& out) {
    if (v == "1" || v == "true" || v == "yes") return out = true, true;
    if (v == "0" || v == "false" || v == "no") return out = false, true;
    return false;
}

bool parseInt(const std::string& v, int& out) {
    if (v.empty()) return false;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so the whole text must have been
    // consumed: "15" ends on the terminator and passes, "15x" ends on the x and is refused.
    if (*end != 0) return false;
    out = static_cast<int>(n);
    return true;
}

}  // namespace

RecordingPlatform& RecordingPlatform::shared() { return defaultSide(); }

PlatformSide* getPlatformSide() { return gSide ? gSide : &defaultSide(); }

void setPlatformSide(PlatformSide* side) { gSide = side; }

// Turns text into a complete JSON string, surrounding quotes included: say "hi" becomes "say
// \"hi\"". The length is passed so that a zero byte does not cut the text short.
std::string RecordingPlatform::q(const std::string& s) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
    return std::string(buf.GetString(), buf.GetSize());
}

// Arguments must already be JSON value texts, because callsJson pastes them in unchanged. Callers
// therefore pass strings through q and numbers through std::to_string.
void RecordingPlatform::record(const std::string& method, std::vector<std::string> args) {
    calls_.push_back({method, std::move(args)});
}

int RecordingPlatform::count(const std::string& method) const {
    int n = 0;
    for (const Call& c : calls_)
        if (c.method == method) ++n;
    return n;
}

std::vector<std::string> RecordingPlatform::lastArgs(const std::string& method) const {
    // Searches from the newest call backwards, so the first match is the latest one.
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (it->method != method) continue;
        std::vector<std::string> out;
        for (const std::string& a : it->args) {
            rapidjson::Document d;
            d.Parse(a.c_str());
            // Undoes q for string arguments; other values keep their JSON text. After
            // showFullscreenAd("A", true) the result is A and true, both as plain strings.
            if (!d.HasParseError() && d.IsString()) out.emplace_back(d.GetString(), d.GetStringLength());
            else out.push_back(a);
        }
        return out;
    }
    return {};
}

std::vector<std::string> RecordingPlatform::methods() const {
    std::vector<std::string> out;
    for (const Call& c : calls_) out.push_back(c.method);
    return out;
}

std::string RecordingPlatform::callsJson() const {
    std::string out = "[";
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (i) out += ",";
        // The method name is quoted here, but the arguments are joined as stored. A lone
        // watchVideoAd(3) gives [{"method":"watchVideoAd","args":["3"]}] without the quotes around
        // 3, since it was recorded as a number.
        out += "{\"method\":" + q(calls_[i].method) + ",\"args\":[";
        for (size_t j = 0; j < calls_[i].args.size(); ++j) out += (j ? "," : "") + calls_[i].args[j];
        out += "]}";
    }
    return out + "]";
}

// Returns false for an unknown key or a value that does not parse, and the script then keeps its
// previous setting. Text for country is taken as it is, without a check.
bool RecordingPlatform::setScriptValue(const std::string& key, const std::string& value) {
    if (key == "videoReady") return parseBool(value, script.videoReady);
    if (key == "videoCompletes") return parseBool(value, script.videoCompletes);
    if (key == "videoCoins") return parseInt(value, script.videoCoins);
    if (key == "internet") return parseBool(value, script.internet);
    if (key == "fbConnected") return parseBool(value, script.fbConnected);
    if (key == "shareSucceeds") return parseBool(value, script.shareSucceeds);
    if (key == "updateAvailable") return parseBool(value, script.updateAvailable);
    if (key == "os") return parseInt(value, script.os);
    if (key == "country") return script.country = value, true;
    if (key == "confirm") {
        // Clearing the optional differs from storing 0: with no value showConfirmDialog posts
        // nothing, while 0 is delivered as a "no".
        if (value == "none") return script.confirmAnswer.reset(), true;
        bool yes;
        if (!parseBool(value, yes)) return false;
        script.confirmAnswer = yes ? 1 : 0;
        return true;
    }
    if (key == "banner") {
        int w = 0, h = 0;
        // Both numbers must be read: "320x50" gives 2 and is accepted, "320" gives 1 and is
        // refused. Reading into locals first keeps a half-read size out of the script.
        if (std::sscanf(value.c_str(), "%dx%d", &w, &h) != 2) return false;
        script.bannerWidth = w;
        script.bannerHeight = h;
        return true;
    }
    return false;
}

int RecordingPlatform::getOS() {
    record("getOS");
    return script.os;
}

bool RecordingPlatform::isInternetAvailable() {
    record("isInternetAvailable");
    return script.internet;
}

void RecordingPlatform::performHapticFeedback(int kind) { record("performHapticFeedback", {std::to_string(kind)}); }

std::string RecordingPlatform::getCountryCode() {
    record("getCountryCode");
    return script.country;
}

void RecordingPlatform::showConfirmDialog(const std::string& title, const std::string& message) {
    record("showConfirmDialog", {q(title), q(message)});
    // Tests whether an answer is set, not what it is, so a scripted 0 still triggers the callback.
    if (script.confirmAnswer) {
        // Copied now, so changing the script before the queue runs does not alter an answer
        // already on its way.
        int answer = *script.confirmAnswer;
        eng::MainQueue::post([answer] { platformCallbacks().confirmAction(answer); });
    }
}

void RecordingPlatform::showBannerAd() {
    record("showBannerAd");
    // Both sides must be positive; with either at 0 the banner request is recorded but no load is
    // reported.
    if (script.bannerWidth > 0 && script.bannerHeight > 0) {
        int w = script.bannerWidth, h = script.bannerHeight;
        eng::MainQueue::post([w, h] { platformCallbacks().bannerAdLoaded(w, h); });
    }
}

void RecordingPlatform::hideBaneerAd() { record("hideBaneerAd"); }

void RecordingPlatform::showFullscreenAd(const std::string& placement, bool flag) {
    record("showFullscreenAd", {q(placement), flag ? "true" : "false"});
}

void RecordingPlatform::watchVideoAd(int purpose) {
    record("watchVideoAd", {std::to_string(purpose)});
    // Neither purpose nor script.videoReady affects this: the outcome depends on videoCompletes
    // alone.
    if (script.videoCompletes) {
        // Built in the form the coins callback receives; with the default script it is
        // {"type":"watch-video","coins":15}.
        std::string msg = "{\"type\":\"watch-video\",\"coins\":" + std::to_string(script.videoCoins) + "}";
        eng::MainQueue::post([msg] { platformCallbacks().giveMoreCoins(msg); });
    }
}

bool RecordingPlatform::isVideoReady(int purpose) {
    record("isVideoReady", {std::to_string(purpose)});
    return script.videoReady;
}

void RecordingPlatform::connectFB() { record("connectFB"); }
void RecordingPlatform::fbLogout() { record("fbLogout"); }

bool RecordingPlatform::isFBConnected() {
    record("isFBConnected");
    return script.fbConnected;
}

void RecordingPlatform::likeFB() { record("likeFB"); }
void RecordingPlatform::followTwitter() { record("followTwitter"); }
bool RecordingPlatform::shareEmail() {
    record("shareEmail");
    // PCShare sends its tracking events only on true, so this setting also decides whether they
    // appear in the log.
    return script.shareSucceeds;
}
void RecordingPlatform::onRateApp() { record("onRateApp"); }
void RecordingPlatform::supportEmail(const std::string& text) { record("supportEmail", {q(text)}); }

void RecordingPlatform::trackEvent(const std::string& name, const std::string& params) {
    record("trackEvent", {q(name), q(params)});
}

void RecordingPlatform::trackFirebaseEvent(const std::string& name, const std::string& params) {
    record("trackFirebaseEvent", {q(name), q(params)});
}

void RecordingPlatform::downloadFile(const std::string& url, const std::string& destination,
                                     const std::string& fileName) {
    record("downloadFile", {q(url), q(destination), q(fileName)});
    // The call is in the log before it is forwarded, and the forwarder gets the original text
    // rather than the quoted form. It is a borrowed pointer and must stay alive while set.
    if (downloads_) downloads_->downloadFile(url, destination, fileName);
}

void RecordingPlatform::downloadFileFromAWS(const std::string& key, const std::string& destination) {
    record("downloadFileFromAWS", {q(key), q(destination)});
    if (downloads_) downloads_->downloadFileFromAWS(key, destination);
}

void RecordingPlatform::notifyConsent(int consent) { record("notifyConsent", {std::to_string(consent)}); }
void RecordingPlatform::requestUserData() { record("requestUserData"); }

bool RecordingPlatform::isUpdateAvailable() {
    record("isUpdateAvailable");
    return script.updateAvailable;
}
