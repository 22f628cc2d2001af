// AutomationBridge.cpp: incoming callbacks by name, recorded calls as JSON.
#include "platform/AutomationBridge.h"

#include <cstdlib>

#include "engine/automation/JsonReply.h"
#include "platform/PlatformBridge.h"
#include "platform/RecordingPlatform.h"

namespace {

// Puts exactly one space between neighbouring words: {"a", "b"} gives "a b", and an empty list
// gives "".
std::string joined(const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) out += (i ? " " : "") + args[i];
    return out;
}

// Accepts the text only if strtol stops at its end, so "12" passes while "12px" and "" fail. On
// failure out keeps its old value, which is why callers test the result before using it.
bool toInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end) return false;
    out = static_cast<int>(v);
    return true;
}

// The comma expressions store the value and then yield true, the sign that the word was
// recognised. Matching is case-sensitive: "True" is refused and leaves out unset.
bool toBool(const std::string& s, bool& out) {
    if (s == "1" || s == "true" || s == "yes") return out = true, true;
    if (s == "0" || s == "false" || s == "no") return out = false, true;
    return false;
}

}  // namespace

AutomationBridge::AutomationBridge(RecordingPlatform* platform) : platform_(platform) {
    using Args = const std::vector<std::string>&;
    // Wraps a callback without parameters; any extra word makes the command fail before fn runs.
    auto none = [](void (*fn)()) {
        return [fn](Args a) {
            if (!a.empty()) return false;
            fn();
            return true;
        };
    };
    // Wraps a callback taking one string. It accepts any number of words, so no words at all reach
    // fn as "".
    auto text = [](void (*fn)(const std::string&)) {
        return [fn](Args a) {
            fn(joined(a));
            return true;
        };
    };
    // Stores the same handler under the native name and the handler name, so both spellings behave
    // alike.
    auto both = [this](const char* native, const char* handler, Handler h) {
        handlers_[native] = h;
        handlers_[handler] = h;
    };
    both("onFBConnectSuccess", "handleFBConnectSuccess", none(handleFBConnectSuccess));
    both("setFBAuthParams", "handleFBAuthParams", text(handleFBAuthParams));
    both("onGiveMoreCoins", "handleGiveMoreCoins", text(handleGiveMoreCoins));
    handlers_["handleVideoAvailabilityChanged"] = [](Args a) {
        bool b;
        if (a.size() != 1 || !toBool(a[0], b)) return false;
        handleVideoAvailabilityChanged(b);
        return true;
    };
    both("onBannerAdLoaded", "handleBannerAdLoaded", [](Args a) {
        int w, h;
        if (a.size() != 2 || !toInt(a[0], w) || !toInt(a[1], h)) return false;
        handleBannerAdLoaded(w, h);
        return true;
    });
    both("onConfirmedDialog", "handleConfirmAction", [](Args a) {
        int v;
        if (a.size() != 1 || !toInt(a[0], v)) return false;
        handleConfirmAction(v);
        return true;
    });
    // The first word is the report name and stays text; only the second must be a whole number.
    both("onDownloadProgressChanged", "handleDownloadProgress", [](Args a) {
        int p;
        if (a.size() != 2 || !toInt(a[1], p)) return false;
        handleDownloadProgress(a[0], p);
        return true;
    });
    both("onAchievementUnlocked", "handleAchievementUnlocked", text(handleAchievementUnlocked));
    handlers_["handlePromptConsent"] = none(handlePromptConsent);
    handlers_["handleCollectUserData"] = [](Args a) {
        if (a.size() != 3) return false;
        handleCollectUserData(a[0], a[1], a[2]);
        return true;
    };
    handlers_["handleRemoteConfig"] = text(handleRemoteConfig);
    handlers_["handleDeeplink"] = text(handleDeeplink);
    // Captures this, so the handler must not outlive the bridge. Without a platform it returns
    // false, which the caller sees as bad arguments.
    handlers_["script"] = [this](Args a) {
        return platform_ && a.size() == 2 && platform_->setScriptValue(a[0], a[1]);
    };
}

// A name already present, built-in ones included, gets the new handler in place of the old one.
void AutomationBridge::registerCallback(const std::string& name, Handler handler) {
    handlers_[name] = std::move(handler);
}

std::vector<std::string> AutomationBridge::callbackNames() const {
    std::vector<std::string> out;
    // The map is ordered by key, which is what makes the list sorted.
    for (auto& [name, h] : handlers_) out.push_back(name);
    return out;
}

std::string AutomationBridge::calls(bool clear) {
    if (!platform_) return eng::JsonReply::error("no recording platform");
    eng::JsonReply r;
    r.rawField("calls", platform_->callsJson());
    // The reply is built before the recording is cleared; the other order would return an empty
    // list.
    std::string out = r.str();
    if (clear) platform_->clear();
    return out;
}

// An unknown name and a handler that returned false give different errors; success echoes the
// name.
std::string AutomationBridge::callback(const std::string& name, const std::vector<std::string>& args) {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return eng::JsonReply::error("unknown callback: " + name);
    if (!it->second(args)) return eng::JsonReply::error("bad arguments for callback " + name);
    eng::JsonReply r;
    r.field("callback", name);
    return r.str();
}
