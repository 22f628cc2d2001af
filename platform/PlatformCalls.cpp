// PlatformCalls.cpp: the pass-through PC* calls.
#include "platform/PlatformCalls.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/PlatformSide.h"

namespace {
// Forwards the PC* calls to whatever side getPlatformSide() returns at that moment. The side is
// looked up afresh on each call and never kept, so a side installed later takes effect at once,
// and the call runs on the caller's thread. Most functions are a single hand-over; sharing and
// rating also send tracking events through the same side, and the calls taking C strings turn null
// into empty text first.
PlatformSide* side() { return getPlatformSide(); }
}  // namespace

int PCGetOS() { return side()->getOS(); }

bool PCIsInternetAvailable() { return side()->isInternetAvailable(); }

void PCHapticFeedback(int kind) { side()->performHapticFeedback(kind); }

std::string PCGetCountryCode() { return side()->getCountryCode(); }

void PCShowConfirmDialog(const char* title, const char* message) {
    // A std::string must not be built from a null pointer, so null becomes "" before the side's
    // string parameters are made.
    side()->showConfirmDialog(title ? title : "", message ? message : "");
}

void PCFBConnect() { side()->connectFB(); }

bool PCIsFBConnected() { return side()->isFBConnected(); }

void PCFBLike() { side()->likeFB(); }

void PCFollowOnTwitter() { side()->followTwitter(); }

void PCShare(const std::string& triggeredBy) {
    // A false answer means nothing was shared, so neither event below is sent.
    if (!side()->shareEmail()) return;
    rapidjson::Document d;
    d.SetObject();
    // Passing the allocator makes the value copy the text into the document, and the explicit
    // length keeps it whole even with a zero byte inside.
    d.AddMember("share_triggered_by",
                rapidjson::Value(triggeredBy.c_str(), static_cast<rapidjson::SizeType>(triggeredBy.size()),
                                 d.GetAllocator()),
                d.GetAllocator());
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    d.Accept(w);
    PCTrackFirebaseEvent("share", std::string(buf.GetString(), buf.GetSize()));
    PCTrackEvent("Share Clicked", "");
}

void PCRateApp() {
    // onRateApp gives no answer, so unlike a share both events follow unconditionally.
    side()->onRateApp();
    PCTrackFirebaseEvent("rate_the_app", "");
    PCTrackEvent("Rate the App", "");
}

void PCSupportEmail(const std::string& text) { side()->supportEmail(text); }

void PCTrackEvent(const std::string& name, const std::string& params) { side()->trackEvent(name, params); }

void PCTrackFirebaseEvent(const std::string& name, const std::string& params) {
    side()->trackFirebaseEvent(name, params);
}

void PCDownloadFile(const char* url, const char* destination, const char* fileName) {
    side()->downloadFile(url ? url : "", destination ? destination : "", fileName ? fileName : "");
}

void PCDownloadFileFromAWS(const char* key, const char* destination) {
    side()->downloadFileFromAWS(key ? key : "", destination ? destination : "");
}

void PCNotifyConsent(int consent) { side()->notifyConsent(consent); }

void PCRequestData() { side()->requestUserData(); }

bool PCIsUpdateAvailable() { return side()->isUpdateAvailable(); }
