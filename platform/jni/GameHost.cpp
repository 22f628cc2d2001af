// GameHost.cpp: natives of org.tavora.crossword.GameHost, the activity's side of the game: start
// it on a data folder (null renderer, virtual clock), step frames, run automation commands.
#include <jni.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/AppDelegate.h"
#include "app/GameConfig.h"
#include "desktop/GameCommands.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MessageBox.h"
#include "engine/services/SettingsStore.h"
#include "platform/PlatformBridge.h"
#include "platform/jni/JniNatives.h"
#include "platform/jni/JniPlatform.h"

namespace {

// Lets Java run one game at a time through static natives. Loading the library stores the VM,
// start builds everything into a Host and publishes it as gHost, and step and command then drive
// the game through its ScriptDriver. Outgoing calls go from the PC* functions to the JniPlatform,
// while a probe counts the callbacks coming back. Most natives check gHost and do little or
// nothing before start; stop detaches the shared objects from the Host before freeing it.
JavaVM* gVm = nullptr;

// Owns what one run needs. Members are destroyed in reverse order, so the app goes before the
// renderers and the platform goes last; keep that in mind when adding or moving one.
struct Host {
    std::unique_ptr<JniPlatform> platform;
    std::unique_ptr<eng::OffscreenRenderer> offscreen;
    std::unique_ptr<eng::NullRenderer> renderer;
    std::unique_ptr<eng::ScriptDriver> driver;
    std::unique_ptr<AppDelegate> app;
    // The thread that called start; the probe counts callbacks delivered on another one as
    // offMain.
    std::thread::id mainThread;
};
// Non-null exactly while a game is started, which is what the natives test.
std::unique_ptr<Host> gHost;

// What the delivery probe saw: per sender (the text up to its last '/'), the last number, to
// check that callbacks arrive in the order each thread sent them.
struct ProbeLog {
    // Guards the fields below, since the probe native may read them on a different thread from the
    // one delivering callbacks.
    std::mutex mutex;
    long delivered = 0, offMain = 0, outOfOrder = 0;
    std::map<std::string, int> last;
};
// Lives outside Host and is not cleared by start or stop, so the counts carry over from one run to
// the next.
ProbeLog gProbe;

// Calls without a result use the comma operator to return "", which keeps them apart from
// "unknown" for a name that is not listed.
std::string callOutgoing(const std::string& name) {
    // One row of the bridge's outgoing table each, with sample arguments; the answer as text.
    if (name == "getOS") return std::to_string(PCGetOS());
    if (name == "isInternetAvailable") return PCIsInternetAvailable() ? "true" : "false";
    if (name == "performHapticFeedback") return PCHapticFeedback(1), "";
    if (name == "getCountryCode") return PCGetCountryCode();
    // The quotes and the emoji exercise the text conversion: the emoji lies outside the 16-bit
    // range, so Java holds it as a surrogate pair. The clef in the supportEmail row does the same.
    if (name == "showConfirmDialog") return PCShowConfirmDialog("Keep \"this\"?", "Yes or no 😀"), "";
    if (name == "showBannerAd") return PCShowBanner(), "";
    if (name == "hideBaneerAd") return PCHideBanner(), "";
    if (name == "showFullscreenAd") return PCShowFullscreenAd("QUESTION_COMPELTE", true), "";
    if (name == "watchVideoAd") return PCWatchVideoAd(WATCH_VIDEO_FOR_COINS), "";
    if (name == "isVideoReady") return PCIsVideoReady(WATCH_VIDEO_FOR_EXPOSE_HINT) ? "true" : "false";
    if (name == "connectFB") return PCFBConnect(), "";
    if (name == "fbLogout") return PCFBLogout(), "";
    if (name == "isFBConnected") return PCIsFBConnected() ? "true" : "false";
    if (name == "likeFB") return PCFBLike(), "";
    if (name == "followTwitter") return PCFollowOnTwitter(), "";
    // Goes through PCShare, so a successful share is followed by two tracking calls on the same
    // side; onRateApp below also brings two.
    if (name == "shareEmail") return PCShare("MENU_SHARE"), "";
    if (name == "onRateApp") return PCRateApp(), "";
    if (name == "supportEmail") return PCSupportEmail("cohort 3, game 𝄞42"), "";
    if (name == "trackEvent") return PCTrackEvent("Tutorial Views", "{\"Exiting Page\":3}"), "";
    if (name == "trackFirebaseEvent") return PCTrackFirebaseEvent("hint_used", "{\"kind\":\"solve\"}"), "";
    if (name == "downloadFile")
        return PCDownloadFile("https://127.0.0.1/content/main-puzzle/category-metadata.json", "/tmp/x.json",
                              "category-metadata.json"),
               "";
    if (name == "downloadFileFromAWS")
        return PCDownloadFileFromAWS("main-puzzle/categories/space.zip", "/tmp/space.zip"), "";
    if (name == "notifyConsent") return PCNotifyConsent(1), "";
    if (name == "requestUserData") return PCRequestData(), "";
    if (name == "isUpdateAvailable") return PCIsUpdateAvailable() ? "true" : "false";
    return "unknown";
}

jstring answer(JNIEnv* env, const std::string& s) { return JniPlatform::toJava(env, s); }

}  // namespace

extern "C" {

// The VM calls this when the library is loaded, before the natives are used. start needs the
// stored pointer and refuses without it.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    gVm = vm;
    return JNI_VERSION_1_6;
}

JNIEXPORT jboolean JNICALL Java_org_tavora_crossword_GameHost_start(JNIEnv* env, jclass, jstring dataDir,
                                                                     jstring resources, jint width, jint height,
                                                                     jlong seed) {
    // A second start without a stop in between returns false and leaves the running game alone.
    if (gHost || !gVm) return JNI_FALSE;
    // Built in a local first, so gHost stays null until every step has succeeded.
    auto host = std::make_unique<Host>();
    host->mainThread = std::this_thread::get_id();
    eng::Clock::getInstance().setVirtual(true);
    eng::MessageBox::setHeadless(true);
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    fu->setResourceRoot(JniPlatform::fromJava(env, resources));
    fu->setWritablePath(JniPlatform::fromJava(env, dataDir));
    eng::Random::seed(static_cast<unsigned>(seed));
    eng::Director* d = eng::Director::getInstance();
    d->setFrameSize(eng::Size(float(width), float(height)));
    // The design width is fixed at 640 and the height follows the frame's shape: 1080 x 2160 gives
    // 640 x 1280.
    d->setDesignResolutionSize(640.0f, 640.0f * float(height) / float(width));
    d->setAnimationInterval(1.0 / 60.0);
    // The offscreen surface draws real frames (for `shot`); the null renderer stands in when
    // SDL cannot make one.
    host->offscreen = eng::OffscreenRenderer::create(width, height);
    host->renderer = std::make_unique<eng::NullRenderer>(eng::Size(float(width), float(height)));
    if (host->offscreen)
        d->setRenderer(host->offscreen.get());
    else
        d->setRenderer(host->renderer.get());
    GameConfig::getInstance().load();
    // The bridge class name comes from GameConfig, so the settings must be loaded before this.
    host->platform = JniPlatform::create(gVm, env, GameConfig::getInstance().bridgeClass);
    if (!host->platform) return JNI_FALSE;
    installBridgeCallbacks();
    // Must precede the app's launch, or platform calls made during launch would go to the default
    // recording side.
    setPlatformSide(host->platform.get());
    host->driver = std::make_unique<eng::ScriptDriver>();
    eng::ScriptDriver& driver = *host->driver;
    // The handler holds a plain pointer to the surface, so the driver must not take shots after
    // the surface is gone. Without a surface no handler is set.
    if (host->offscreen)
        driver.setShotHandler([r = host->offscreen.get()](const std::string& path) { return r->savePng(path); });
    installGameCommands(driver);
    host->app = std::make_unique<AppDelegate>();
    host->app->applicationDidFinishLaunching();
    driver.stepFrame();
    // Set only after launch and the first frame, so callbacks delivered before this point are not
    // counted.
    jni_natives::setDeliveryProbe([](const char*, const std::string& text, int number) {
        std::lock_guard<std::mutex> lock(gProbe.mutex);
        ++gProbe.delivered;
        if (gHost && std::this_thread::get_id() != gHost->mainThread) ++gProbe.offMain;
        const size_t slash = text.rfind('/');
        // Every delivery is counted above, but only text starting with "probe/" takes part in the
        // order check.
        if (text.rfind("probe/", 0) != 0 || slash == std::string::npos) return;
        // For "probe/a/7" the sender is "probe/a", so each sender has its own sequence.
        const std::string sender = text.substr(0, slash);
        auto it = gProbe.last.find(sender);
        // Numbers must strictly rise per sender: 5 after 4 is fine, while 4 after 4 or 3 after 4
        // counts as out of order.
        if (it != gProbe.last.end() && number <= it->second) ++gProbe.outOfOrder;
        gProbe.last[sender] = number;
    });
    gHost = std::move(host);
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_org_tavora_crossword_GameHost_step(JNIEnv*, jclass, jint frames) {
    if (!gHost) return;
    for (int i = 0; i < frames; ++i) gHost->driver->stepFrame();
}

JNIEXPORT jstring JNICALL Java_org_tavora_crossword_GameHost_command(JNIEnv* env, jclass, jstring line) {
    if (!gHost) return answer(env, "{\"ok\":false,\"error\":\"not started\"}");
    return answer(env, gHost->driver->execute(JniPlatform::fromJava(env, line)));
}

JNIEXPORT jboolean JNICALL Java_org_tavora_crossword_GameHost_quitRequested(JNIEnv*, jclass) {
    // Either the driver or the director can ask to end; before start the answer is false.
    return gHost && (gHost->driver->quitRequested() || eng::Director::getInstance()->hasEnded()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_org_tavora_crossword_GameHost_callOutgoing(JNIEnv* env, jclass, jstring name) {
    if (!gHost) return answer(env, "not started");
    return answer(env, callOutgoing(JniPlatform::fromJava(env, name)));
}

// The text back through the outgoing side: trackEvent("round-trip", text).
JNIEXPORT void JNICALL Java_org_tavora_crossword_GameHost_roundTrip(JNIEnv* env, jclass, jstring text) {
    if (gHost) PCTrackEvent("round-trip", JniPlatform::fromJava(env, text));
}

JNIEXPORT jstring JNICALL Java_org_tavora_crossword_GameHost_probe(JNIEnv* env, jclass) {
    std::lock_guard<std::mutex> lock(gProbe.mutex);
    char buf[160];
    // Gives, for example, "delivered=12 offMain=0 outOfOrder=0 exceptions=0". An exceptions value
    // of -1 means no game is running, so there is no platform to ask.
    std::snprintf(buf, sizeof buf, "delivered=%ld offMain=%ld outOfOrder=%ld exceptions=%d", gProbe.delivered,
                  gProbe.offMain, gProbe.outOfOrder, gHost ? gHost->platform->exceptionsCleared() : -1);
    return answer(env, buf);
}

JNIEXPORT void JNICALL Java_org_tavora_crossword_GameHost_stop(JNIEnv*, jclass) {
    if (!gHost) return;
    jni_natives::setDeliveryProbe(nullptr);
    // The director outlives the Host, so it must let go of the renderer before the Host frees it.
    eng::Director::getInstance()->setRenderer(nullptr);
    eng::SettingsStore::destroyInstance();
    // Puts the default recording side back, so a later PC* call does not reach the destroyed
    // JniPlatform.
    setPlatformSide(nullptr);
    // The director and the game's singletons live for the process, as on the phone.
    gHost->driver.reset();
    // The driver is already gone at this point; this frees the app, then the renderers and finally
    // the platform.
    gHost.reset();
}

}  // extern "C"
