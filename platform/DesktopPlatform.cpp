// DesktopPlatform.cpp: the desktop platform side.
#include "platform/DesktopPlatform.h"

#include <vector>
#include <cmath>
#include <ifaddrs.h>
#include <net/if.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <vector>
#include <cstdlib>
#include <thread>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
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
#include "engine/services/SettingsStore.h"
#include "platform/HouseAdCard.h"
#include "platform/PlatformCallbacks.h"
#include "privacy/PrivacyRules.h"

namespace {

bool isLoopbackUrl(const std::string& url) {
    return url.find("://127.") != std::string::npos || url.find("://localhost") != std::string::npos ||
           url.find("://[::1]") != std::string::npos;
}

// Percent-encodes every byte outside the unreserved set, so a space becomes "%20" and a two-byte
// UTF-8 letter becomes two escapes. The loop variable is unsigned because isalnum must not get a
// negative value and c >> 4 has to stay within 0 to 15.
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

// An absolute name is used as it stands; anything else, the empty name included, is appended to
// the writable directory.
std::string writablePathOf(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return eng::FileUtils::getInstance()->getWritablePath() + name;
}

// The reader turns an overflowing literal into infinity, which a JSON writer cannot write.
bool allNumbersFinite(const rapidjson::Value& root) {
    // An explicit stack of values still to visit replaces recursion. The pointers refer into root,
    // which must stay unchanged during the walk.
    std::vector<const rapidjson::Value*> todo{&root};
    while (!todo.empty()) {
        const rapidjson::Value* v = todo.back();
        todo.pop_back();
        if (v->IsDouble() && !std::isfinite(v->GetDouble())) return false;
        if (v->IsArray())
            for (const auto& e : v->GetArray()) todo.push_back(&e);
        else if (v->IsObject())
            for (const auto& m : v->GetObject()) todo.push_back(&m.value);
    }
    return true;
}

}  // namespace

// Builds the record with the compact writer, which escapes line breaks inside strings. Each record
// therefore stays on one line, as the line-by-line reading in exportUserData requires.
std::string DesktopPlatform::analyticsLine(double time, const char* channel, const std::string& name,
                                           const std::string& params) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("time");
    // The writer refuses NaN and infinity, which would leave the key without a value; null keeps
    // the record valid JSON.
    if (std::isfinite(time))
        w.Double(time);
    else
        w.Null();
    w.Key("channel");
    w.String(channel);
    w.Key("name");
    w.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    w.Key("params");
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(params.c_str(), params.size());
    // Empty text counts as a parse error, so it is handled first and becomes {}. Parameters that
    // parse are embedded as JSON, so {"level":3} stays an object, while text such as level=3 is
    // kept as a quoted string.
    if (params.empty()) {
        w.StartObject();
        w.EndObject();
    } else if (!d.HasParseError() && allNumbersFinite(d)) {
        d.Accept(w);
    } else {
        w.String(params.c_str(), static_cast<rapidjson::SizeType>(params.size()));
    }
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

// Takes the two characters after the first underscore. For "en_US.UTF-8" the underscore is at 2, 2
// + 3 fits in the length, and substr(3, 2) gives "US". "C" has no underscore and "en_U" is too
// short, so both give "".
std::string DesktopPlatform::countryFromLocale(const std::string& locale) {
    size_t us = locale.find('_');
    if (us == std::string::npos || us + 3 > locale.size()) return "";
    // Only capital letters A to Z pass, so a script tag as in "zh_Hant" yields "" rather than
    // "Ha".
    std::string c = locale.substr(us + 1, 2);
    for (char ch : c)
        if (ch < 'A' || ch > 'Z') return "";
    return c;
}

// Opens, appends and closes for each event, so no file handle is held between events. If the file
// cannot be opened the event is dropped without telling the caller.
void DesktopPlatform::appendAnalytics(const char* channel, const std::string& name, const std::string& params) {
    const std::string path = writablePathOf(GameConfig::getInstance().analyticsFile);
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    std::string line = analyticsLine(eng::Clock::getInstance().wallTime(), channel, name, params) + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

// Both tracking methods write to the same file; only the channel field, "general" here and
// "remote" in the other, tells their records apart.
void DesktopPlatform::trackEvent(const std::string& name, const std::string& params) {
    appendAnalytics("general", name, params);
}

void DesktopPlatform::trackFirebaseEvent(const std::string& name, const std::string& params) {
    appendAnalytics("remote", name, params);
}

bool DesktopPlatform::fetchRemoteConfig() {
    const GameConfig& cfg = GameConfig::getInstance();
    // A configured address rules out the file, even when the request fails later. True means only
    // that the request was issued: a failed request or a status other than 200 leaves the game
    // without a callback.
    if (!cfg.remoteConfigUrl.empty()) {
        eng::HttpClient::getInstance().get(cfg.remoteConfigUrl, {}, [](const eng::HttpResponse& r) {
            if (r.succeeded && r.statusCode == 200) platformCallbacks().remoteConfig(r.bodyString());
        });
        return true;
    }
    if (cfg.remoteConfigFile.empty()) return false;
    const std::string path = writablePathOf(cfg.remoteConfigFile);
    auto* fu = eng::FileUtils::getInstance();
    // A copy in the writable directory wins over the one found by the engine's file lookup.
    std::string full = fu->isFileExist(path) ? path : fu->fullPathForFilename(cfg.remoteConfigFile);
    if (full.empty()) return false;
    std::string text = fu->getStringFromFile(full);
    // The text is read now but delivered through the queue, so the callback does not run inside
    // this call. The lambda holds its own copy of the text.
    eng::MainQueue::post([text] { platformCallbacks().remoteConfig(text); });
    return true;
}

int DesktopPlatform::getOS() { return GameConfig::getInstance().osCode; }

bool DesktopPlatform::isInternetAvailable() {
    // The local content server needs no outside network.
    if (isLoopbackUrl(GameConfig::getInstance().contentServerUrl)) return true;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    // Stops at the first interface that has an address, is up and running, and is not loopback. An
    // entry's address may be null, hence that test. This shows that a network link exists, not
    // that any server can be reached.
    for (ifaddrs* a = list; a && !up; a = a->ifa_next)
        up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}

// A configured code wins, then the first locale variable that names a country. With LC_ALL=C and
// LANG=de_DE.UTF-8, the first yields "" and the search goes on to "DE".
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

// The answer reaches the game as 1 for yes and 0 for no, posted to the main queue instead of being
// called from within the dialog's own callback.
void DesktopPlatform::showConfirmDialog(const std::string& title, const std::string& message) {
    eng::MessageBox::confirm(title, message, [](bool yes) {
        int v = yes ? 1 : 0;
        eng::MainQueue::post([v] { platformCallbacks().confirmAction(v); });
    });
}

void DesktopPlatform::showBannerAd() {
    // The house banner fills the width of the frame at the usual banner aspect of 320 x 50.
    eng::Size frame = eng::Director::getInstance()->getFrameSize();
    int w = frame.width > 0 ? static_cast<int>(frame.width) : 640;
    // Multiplying first matters in integer arithmetic, since 50 / 320 alone is 0. A width of 1280
    // gives 64000 / 320 = 200, and the 640 fallback gives 100.
    int h = w * 50 / 320;
    eng::MainQueue::post([w, h] { platformCallbacks().bannerAdLoaded(w, h); });
}

// Picks the first way available to show the ad: the installed presenter, the card over a running
// scene, or an invisible wait on the scheduler.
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
        // With no scheduler there is nothing to time the wait, so done is posted without it and
        // the caller still hears that the ad ended.
        eng::MainQueue::post(std::move(done));
        return;
    }
    // The ad's length is passed as the delay. The rising serial number gives each waiting ad its
    // own key ("house-ad-1", "house-ad-2"), so two of them on this target do not share one.
    scheduler->schedule([done](float) { done(); }, this, 0, 0, static_cast<float>(seconds), false,
                        "house-ad-" + std::to_string(++adSerial_));
}

// Placement and flag are ignored, and closing this ad has no further effect: the done function is
// empty.
void DesktopPlatform::showFullscreenAd(const std::string&, bool) {
    showHouseAd("fullscreen", [] {});
}

// The reward is sent from the done function, so the coins come when the ad ends and not when it is
// requested. The amount is 15 whatever the purpose.
void DesktopPlatform::watchVideoAd(int) {
    showHouseAd("rewarded", [] { platformCallbacks().giveMoreCoins(R"({"type":"watch-video","coins":15})"); });
}

namespace {
// The phone's social SDK reports a finished like or follow; here opening our page is the action.
void openSocialPage(const std::string& url, const std::string& achievementId) {
    // A page that did not open earns nothing; otherwise the achievement is posted at once, without
    // checking what the player does on the page.
    if (!eng::OpenUrl::open(url)) return;
    eng::MainQueue::post([achievementId] { platformCallbacks().achievementUnlocked(achievementId); });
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
        // For "COHORT : 7\nGAME ID : 42\n" the label COHORT is found at 0, at becomes 0 + 6 + 3 =
        // 9, and the line ends at 10, so one character, "7", is returned. A missing label gives
        // "". On a last line without a line end, find returns npos and substr simply runs to the
        // end of the text.
        size_t at = text.find(label + " : ");
        if (at == std::string::npos) return std::string();
        at += label.size() + 3;
        return text.substr(at, text.find('\n', at) - at);
    };
    // The values are encoded because they go into a query string, where a space or "&" would
    // otherwise break the address.
    const std::string url = GameConfig::getInstance().supportUrl + "?cohort=" + urlEncode(field("COHORT")) +
                            "&gameid=" + urlEncode(field("GAME ID"));
    if (eng::OpenUrl::open(url)) return;
    // When no browser takes the form, the player gets the mail address and the whole original
    // text, so the cohort and game id are not lost.
    eng::MessageBox::show("Support", "Write to " + GameConfig::getInstance().supportEmail + "\n\n" + text);
}

namespace {
// Lower-cases the key and looks for each word anywhere in it, so "fbAccessToken" matches "token".
// Words added to the list must be lower case themselves or they cannot match.
bool isCredentialKey(const std::string& key) {
    std::string k;
    for (char c : key) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* w : {"token", "secret", "password", "atkn", "session_key"})
        if (k.find(w) != std::string::npos) return true;
    return false;
}

// What lastClipboard returns. It lives at file level because that method is static, and it changes
// only when shareEmail has succeeded.
std::string clipboardText;
}  // namespace

std::string DesktopPlatform::exportUserData() {
    auto* store = eng::SettingsStore::getInstance();
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("settings");
    w.StartObject();
    std::vector<std::string> keys = store->allKeys();
    // Sorting makes the order of the settings independent of how the store lists them.
    std::sort(keys.begin(), keys.end());
    using T = eng::SettingsStore::Type;
    for (const std::string& key : keys) {
        w.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        // The test comes before the value is read. The key still appears in the export, with a
        // note in place of its value.
        if (isCredentialKey(key)) {
            w.String("(kept on this computer, not exported)");
            continue;
        }
        // Each value is written with its stored type, so numbers and booleans stay unquoted; every
        // other type goes out as a string.
        switch (store->typeOfKey(key)) {
            case T::Bool: w.Bool(store->getBoolForKey(key)); break;
            case T::Int: w.Int64(store->getInteger64ForKey(key)); break;
            case T::Double: w.Double(store->getDoubleForKey(key)); break;
            default: {
                std::string v = store->getStringForKey(key);
                w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
            }
        }
    }
    w.EndObject();
    w.Key("analytics");
    w.StartArray();
    std::ifstream log(writablePathOf(GameConfig::getInstance().analyticsFile));
    std::string line;
    while (std::getline(log, line)) {
        rapidjson::Document d;
        d.Parse<rapidjson::kParseIterativeFlag>(line.c_str(), line.size());
        // A line that is not valid JSON, such as one cut short, is skipped so that it cannot spoil
        // the whole document. If the log cannot be opened the loop does not run and the array
        // stays empty.
        if (d.HasParseError()) continue;
        d.Accept(w);
    }
    w.EndArray();
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

// The message box reports either the path or the failure to write; the account page is opened for
// a connected player in both cases.
void DesktopPlatform::requestUserData() {
    const std::string path = writablePathOf("my-data.json");
    const std::string text = exportUserData();
    const bool saved = eng::FileUtils::getInstance()->writeStringToFile(text, path);
    const size_t keys = eng::SettingsStore::getInstance()->allKeys().size();
    eng::MessageBox::show("My Data",
                          saved ? "This computer holds " + std::to_string(keys) +
                                      " saved settings and the game's analytics log.\nA copy of all of it is in " +
                                      path
                                : "Your data could not be written to " + path);
    // What the server holds about a signed-in player is on the account page.
    if (isFBConnected()) eng::OpenUrl::open(GameConfig::getInstance().accountUrl);
}

// Either source is enough: the answer checkForUpdate stored or the flag in the configuration.
bool DesktopPlatform::isUpdateAvailable() { return updateRequired_ || GameConfig::getInstance().updateAvailable; }

// Returns before the answer arrives; true means only that a request was sent. The callback writes
// to this object, which must therefore live until the request has finished.
bool DesktopPlatform::checkForUpdate() {
    const std::string url = GameConfig::getInstance().versionUrl;
    if (!privacy_rules::isWebLink(url)) return false;
    eng::HttpRequest r;
    r.url = url;
    r.strict = true;
    r.headers = {"Accept: application/json"};
    r.tag = "version";
    eng::HttpClient::getInstance().send(std::move(r), [this](const eng::HttpResponse& resp) {
        // A failed request leaves the earlier verdict and release page as they were.
        if (!resp.succeeded || resp.statusCode != 200) return;
        std::string page;
        // updateRequired also fills page, and an empty page keeps the configured update address.
        updateRequired_ = privacy_rules::updateRequired(resp.bodyString(), TAVORA_VERSION, page);
        if (!page.empty()) GameConfig::getInstance().updateUrl = page;
    });
    return true;
}

// Compares part by part as numbers, not as text. For "1.10.0" and "1.9.3" the first parts are
// equal, then 10 against 9 decides and the result is 1. "1.2" and "1.2.0" give 0, because the
// exhausted side keeps x at 0.
int DesktopPlatform::compareVersions(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.') x = x * 10 + (std::isdigit(static_cast<unsigned char>(a[i])) ? a[i] - '0' : 0), ++i;
        while (j < b.size() && b[j] != '.') y = y * 10 + (std::isdigit(static_cast<unsigned char>(b[j])) ? b[j] - '0' : 0), ++j;
        if (x != y) return x < y ? -1 : 1;
        // Steps over the dot. On a side that has ended the index moves past its size, which the
        // "<" tests in the loops allow for.
        ++i;
        ++j;
    }
    return 0;
}

// hasKey is what separates a stored refusal, 0, from a question not yet answered, -1; a default
// value alone could not.
int DesktopPlatform::adConsent() {
    auto* s = eng::SettingsStore::getInstance();
    return s->hasKey(kConsentKey) ? s->getIntegerForKey(kConsentKey, 0) : -1;
}

void DesktopPlatform::notifyConsent(int consent) {
    auto* s = eng::SettingsStore::getInstance();
    // Anything other than 1 is stored as 0. Once the key exists adConsent no longer returns -1, so
    // start stops asking.
    s->setIntegerForKey(kConsentKey, consent == 1 ? 1 : 0);
    s->flush();
}

void DesktopPlatform::start() {
    if (adConsent() < 0) eng::MainQueue::post([] { platformCallbacks().promptConsent(); });
    // The result is ignored on purpose of flow: having no address to ask does not hold up the rest
    // of the start.
    checkForUpdate();
    resumeKeptLogin();
}

std::string DesktopPlatform::lastClipboard() { return clipboardText; }

bool DesktopPlatform::shareEmail() {
    const GameConfig& cfg = GameConfig::getInstance();
    const std::string link = privacy_rules::storeWebPage(cfg, cfg.osCode);
    bool copied;
    // A headless run leaves the system clipboard alone and keeps the link in clipboardText, which
    // counts as copied.
    if (eng::MessageBox::isHeadless()) {
        clipboardText = link;
        copied = true;
    } else {
        // SDL returns 0 on success. On failure clipboardText keeps its earlier value, no message
        // appears and the caller gets false.
        copied = SDL_SetClipboardText(link.c_str()) == 0;
        if (copied) clipboardText = link;
    }
    if (copied) eng::MessageBox::show("Share", "A link to the game is on your clipboard:\n" + link);
    return copied;
}

void DesktopPlatform::startDownload(const std::string& url, const std::string& destination,
                                    const std::string& reportName) {
    // Must come before the thread starts, since a quick download could otherwise reach the
    // matching endTask first.
    eng::MainQueue::beginTask();
    // The strings are captured by value because the thread is detached and can outlive this call
    // and its arguments.
    std::thread([url, destination, reportName] {
        // Holds the last percentage sent, shared by all copies of the progress function. It starts
        // at -2, a value no percentage takes, so that the first report, even 0, goes out.
        auto last = std::make_shared<int>(-2);
        auto progress = [reportName, last](uint64_t now, uint64_t total) {
            // An unknown total would mean dividing by zero, so no percentage is sent for it.
            if (total == 0) return;
            // 100 is the completion report, sent once the file is in place.
            int p = static_cast<int>(now * 99 / total);
            // Many chunks fall on the same percentage, and only a change is reported: 50 of 200
            // bytes gives 4950 / 200 = 24, and so does 49.
            if (p == *last) return;
            *last = p;
            platformCallbacks().downloadProgress(reportName, p);
        };
        bool ok = eng::HttpClient::getInstance().downloadToFile(url, destination, progress);
        // The final report is 100 for success and -1 for failure. endTask follows it, so the task
        // counts as open until the game has been told.
        eng::MainQueue::post([reportName, ok] {
            platformCallbacks().downloadProgress(reportName, ok ? 100 : -1);
            eng::MainQueue::endTask();
        });
    }).detach();
}

void DesktopPlatform::downloadFile(const std::string& url, const std::string& destination,
                                   const std::string& fileName) {
    startDownload(url, destination, fileName);
}

// The key is both the end of the address and the name in progress reports. It is appended without
// a separator, so the configured store address must bring its own.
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
    // The success callback goes first and the message with uid and atkn second; the kept login and
    // the fresh one both pass through here, so the game sees the same order.
    platformCallbacks().fbConnectSuccess();
    platformCallbacks().fbAuthParams(std::string(buf.GetString(), buf.GetSize()));
}
}  // namespace

void DesktopPlatform::connectFB() {
    std::string uid, atkn;
    // A kept login is reported directly, and no new sign-in is started.
    if (DeviceSignIn::loadSaved(uid, atkn)) {
        reportLogin(uid, atkn);
        return;
    }
    signIn_.start(GameConfig::getInstance().gameServerUrl, [](DeviceSignIn::Outcome o, const std::string& u,
                                                              const std::string& t) {
        // Only SignedIn reaches the game; any other outcome is explained to the player in a
        // message box.
        if (o == DeviceSignIn::Outcome::SignedIn) reportLogin(u, t);
        else eng::MessageBox::show("Log in", DeviceSignIn::failureMessage(o));
    });
}

void DesktopPlatform::resumeKeptLogin() {
    // As the phone's SDK hands back a session it kept: the game hears of it once it runs.
    eng::MainQueue::post([] {
        // The kept login is read when the queue runs this, not when it is posted, so one removed
        // in between is not reported.
        std::string uid, atkn;
        if (DeviceSignIn::loadSaved(uid, atkn)) reportLogin(uid, atkn);
    });
}

void DesktopPlatform::fbLogout() {
    // The sign-in in progress is cancelled before the saved login is revoked.
    signIn_.cancel();
    DeviceSignIn::revokeSaved(GameConfig::getInstance().gameServerUrl);
}

// Connected means that a kept login can be loaded; the two strings are needed only for the call. A
// sign-in still in progress does not count.
bool DesktopPlatform::isFBConnected() {
    std::string uid, atkn;
    return DeviceSignIn::loadSaved(uid, atkn);
}
