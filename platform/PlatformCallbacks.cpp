// PlatformCallbacks.cpp: the installed receiver of the platform side's answers.
#include "platform/PlatformCallbacks.h"

#include <cstdio>

namespace {

// Answers with nobody to hear them are a wiring fault worth seeing, not a crash.
class Unwired : public PlatformCallbacks {
    // Prints the callback's name but not its arguments, so the credentials in an fbAuthParams
    // message do not end up in the output.
    static void dropped(const char* what) { std::fprintf(stderr, "platform: %s answer dropped (no receiver)\n", what); }

public:
    // The base class bodies are empty, so a callback without an override here would vanish
    // silently. A new one in PlatformCallbacks needs a line here and another in the bridge's
    // receiver.
    void fbConnectSuccess() override { dropped("fbConnectSuccess"); }
    void fbAuthParams(const std::string&) override { dropped("fbAuthParams"); }
    void giveMoreCoins(const std::string&) override { dropped("giveMoreCoins"); }
    void videoAvailabilityChanged(bool) override { dropped("videoAvailabilityChanged"); }
    void bannerAdLoaded(int, int) override { dropped("bannerAdLoaded"); }
    void confirmAction(int) override { dropped("confirmAction"); }
    void downloadProgress(const std::string&, int) override { dropped("downloadProgress"); }
    void achievementUnlocked(const std::string&) override { dropped("achievementUnlocked"); }
    void promptConsent() override { dropped("promptConsent"); }
    void collectUserData(const std::string&, const std::string&, const std::string&) override {
        dropped("collectUserData");
    }
    void remoteConfig(const std::string&) override { dropped("remoteConfig"); }
    void deeplink(const std::string&) override { dropped("deeplink"); }
};

// Built on first use, so an answer that comes during static initialization still finds it.
Unwired& unwired() {
    static Unwired u;
    return u;
}

PlatformCallbacks* gReceiver = nullptr;

}  // namespace

// Gives a reference in both cases, so callers need no null test. Fetch it for each answer, since a
// kept reference would miss a later change of receiver.
PlatformCallbacks& platformCallbacks() { return gReceiver ? *gReceiver : unwired(); }

void setPlatformCallbacks(PlatformCallbacks* receiver) { gReceiver = receiver; }

bool hasPlatformCallbacks() { return gReceiver != nullptr; }
