// DeviceSignIn.cpp: the device-authorization flow against tavora-server.
#include "platform/DeviceSignIn.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/OpenUrl.h"

namespace {

// Signs the player in through the browser: start asks the server for a device code and opens its
// link, then poll asks for the login at intervals until an answer or the deadline ends it.
// Outcomes go through finish, which saves a login before it tells the caller, while cancel ends a
// sign-in without telling anyone. Both raise serial_, and a reply counts only while the number it
// captured still matches. The login is kept in one small JSON file, which later runs can load,
// revoke or forget.
constexpr const char* kPollKey = "device-sign-in-poll";

std::string savedPath() { return eng::FileUtils::getInstance()->getWritablePath() + "account.json"; }

// Percent-encodes all but the unreserved characters, so an & or = inside a token cannot split the
// form body. For example + is 0x2B: the high half gives 2 and the low half 11, which is B, so it
// becomes %2B.
std::string formValue(const std::string& v) {
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : v) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The iterative parser keeps its nesting on the heap, so deeply nested input cannot exhaust the
// call stack. FindMember needs an object, hence the IsObject test before any lookup.
bool parseObject(const std::string& text, rapidjson::Document& d) {
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    return !d.HasParseError() && d.IsObject();
}

// Null stands for both a missing member and one that is not a string. The pointer leads into d and
// is good only as long as d is.
const char* str(const rapidjson::Document& d, const char* k) {
    auto it = d.FindMember(k);
    return it != d.MemberEnd() && it->value.IsString() ? it->value.GetString() : nullptr;
}

eng::HttpRequest postRequest(const std::string& url, const std::string& body) {
    eng::HttpRequest r;
    r.method = eng::HttpRequest::Method::POST;
    r.url = url;
    r.body = body;
    r.strict = true;
    r.tag = "device-sign-in";
    r.headers = {"Content-Type: application/x-www-form-urlencoded"};
    return r;
}

}  // namespace

DeviceSignIn::~DeviceSignIn() { cancel(); }

void DeviceSignIn::start(const std::string& base, Done done) {
    if (active_ && base == base_ && !link_.empty()) {
        // Still waiting for the browser: the same code, so the page the player may already
        // have open stays the one that counts.
        done_ = std::move(done);
        eng::OpenUrl::open(link_);
        return;
    }
    cancel();
    base_ = base;
    link_.clear();
    done_ = std::move(done);
    active_ = true;
    const unsigned serial = ++serial_;
    eng::HttpClient::getInstance().send(postRequest(base_ + "device/code", ""), [this, serial](const eng::HttpResponse& r) {
        if (serial != serial_ || !active_) return;
        rapidjson::Document d;
        const char* device = nullptr;
        const char* link = nullptr;
        if (r.succeeded && r.statusCode == 200 && parseObject(r.bodyString(), d)) {
            device = str(d, "device_code");
            link = str(d, "verification_uri_complete");
        }
        // The link must be the server's own page (never a place a reply could send us).
        if (!device || !link || std::string(link).rfind(base_, 0) != 0) {
            finish(Outcome::Unreachable);
            return;
        }
        deviceCode_ = device;
        link_ = link;
        auto iv = d.FindMember("interval");
        // The server's interval is held between 1 and 60 seconds: 0 becomes 1 and 90 becomes 60.
        // Without a whole number it is 5.
        interval_ = iv != d.MemberEnd() && iv->value.IsInt() ? std::max(1, std::min(60, iv->value.GetInt())) : 5;
        auto ex = d.FindMember("expires_in");
        const int expires = ex != d.MemberEnd() && ex->value.IsInt() ? std::max(1, ex->value.GetInt()) : 600;
        deadline_ = eng::Clock::getInstance().wallTime() + expires;
        eng::OpenUrl::open(link_);
        schedulePoll();
    });
}

// A reply that leaves the sign-in pending calls this again, so the next question follows the last
// answer. interval_ is read here, so a slow_down counts from the next wait: 5 s becomes 10 s, and
// repeated ones stop at 60 s.
void DeviceSignIn::schedulePoll() {
    eng::Director::getInstance()->getScheduler()->schedule([this](float) { poll(); }, this, 0, 0,
                                                            static_cast<float>(interval_), false, kPollKey);
}

void DeviceSignIn::poll() {
    if (!active_) return;
    if (eng::Clock::getInstance().wallTime() > deadline_) {
        finish(Outcome::Expired);
        return;
    }
    const unsigned serial = serial_;
    eng::HttpClient::getInstance().send(
        postRequest(base_ + "device/token", "device_code=" + formValue(deviceCode_)),
        [this, serial](const eng::HttpResponse& r) {
            if (serial != serial_ || !active_) return;
            rapidjson::Document d;
            const bool parsed = r.succeeded && parseObject(r.bodyString(), d);
            // Both values must be non-empty strings. A 200 without them falls through to the error
            // names and, if none matches, the question is asked again.
            if (parsed && r.statusCode == 200 && str(d, "uid") && str(d, "atkn") && *str(d, "uid") && *str(d, "atkn")) {
                finish(Outcome::SignedIn, str(d, "uid"), str(d, "atkn"));
                return;
            }
            const char* err = parsed ? str(d, "error") : nullptr;
            const std::string e = err ? err : "";
            if (e == "access_denied") {
                finish(Outcome::Denied);
                return;
            }
            if (e == "expired_token" || e == "invalid_grant") {
                finish(Outcome::Expired);
                return;
            }
            if (e == "invalid_request") {
                finish(Outcome::Unreachable);
                return;
            }
            // Pending, slowed down or a passing network failure: wait, then ask again (until
            // the code's time is up).
            if (e == "slow_down") interval_ = std::min(60.0, interval_ + 5);
            schedulePoll();
        });
}

// The state is cleared before done runs, so done may call start again without its new callback
// being wiped or its request being taken for this one.
void DeviceSignIn::finish(Outcome outcome, const std::string& uid, const std::string& atkn) {
    active_ = false;
    ++serial_;
    link_.clear();
    eng::Director::getInstance()->getScheduler()->unschedule(kPollKey, this);
    if (outcome == Outcome::SignedIn) save(uid, atkn);
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) done(outcome, uid, atkn);
}

std::string DeviceSignIn::failureMessage(Outcome outcome) {
    switch (outcome) {
        case Outcome::SignedIn: return "";
        case Outcome::Denied: return "The game was not linked to your account, so you are not logged in.";
        case Outcome::Expired:
            return "The sign-in page was not confirmed in time. Choose Log in again to get a new one.";
        case Outcome::Unreachable: break;
    }
    return "The game server could not be reached. Check your connection and try again.";
}

void DeviceSignIn::cancel() {
    if (!active_) return;
    active_ = false;
    ++serial_;
    link_.clear();
    eng::Director::getInstance()->getScheduler()->unschedule(kPollKey, this);
    done_ = nullptr;
}

bool DeviceSignIn::loadSaved(std::string& uid, std::string& atkn) {
    auto* fu = eng::FileUtils::getInstance();
    const std::string path = savedPath();
    if (!fu->isFileExist(path)) return false;
    rapidjson::Document d;
    if (!parseObject(fu->getStringFromFile(path), d) || !str(d, "uid") || !str(d, "atkn")) return false;
    // The outputs are written before the emptiness test, so they may have changed even when the
    // result is false.
    uid = str(d, "uid");
    atkn = str(d, "atkn");
    return !uid.empty() && !atkn.empty();
}

bool DeviceSignIn::save(const std::string& uid, const std::string& atkn) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.StartObject();
    w.Key("uid");
    w.String(uid.c_str());
    w.Key("atkn");
    w.String(atkn.c_str());
    w.EndObject();
    // The text goes to a temporary file that rename then puts in place, so a failed write leaves
    // the earlier login as it was.
    const std::string path = savedPath(), tmp = path + ".tmp";
    // With this mask the file that fopen creates gets mode 0600. The mask belongs to the whole
    // process, so it is put back straight after.
    const mode_t old = ::umask(077);
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    ::umask(old);
    if (!f) return false;
    bool ok = std::fwrite(buf.GetString(), 1, buf.GetSize(), f) == buf.GetSize();
    // fclose stands first so that the file is closed even after a short write; it can also report
    // a failed flush.
    ok = std::fclose(f) == 0 && ok;
    return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

void DeviceSignIn::forget() { std::remove(savedPath().c_str()); }

void DeviceSignIn::revokeSaved(const std::string& base) {
    std::string uid, atkn;
    if (loadSaved(uid, atkn))
        eng::HttpClient::getInstance().send(
            postRequest(base + "device/revoke", "uid=" + formValue(uid) + "&atkn=" + formValue(atkn)),
            [](const eng::HttpResponse&) {});
    // The file goes whether or not a request was sent, so the login is forgotten here even if the
    // server cannot be reached.
    forget();
}
