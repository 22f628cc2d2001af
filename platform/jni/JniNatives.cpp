// JniNatives.cpp: Java_..._PlatformBridge_* natives: strings to UTF-8 at once, handlers later
// on the main thread (they build scenes and post events, which only that thread may do).
#include "platform/jni/JniNatives.h"

#include <jni.h>

#include <memory>
#include <mutex>

#include "engine/core/MainQueue.h"
#include "platform/PlatformBridge.h"
#include "platform/jni/JniPlatform.h"

namespace jni_natives {

namespace {
// Receives the Java side's callbacks and passes them to the game's handle* functions. Each native
// copies its arguments into C++ values on the calling thread, and deliver posts a task that runs
// the handler and then the probe, if one is set. The natives thus return without waiting for the
// handler. The probe is the only state shared between threads here, and this mutex guards it.
std::mutex gProbeMutex;
std::shared_ptr<Probe> gProbe;

// Returns a shared copy, so the probe stays alive during its call even if setDeliveryProbe
// replaces it meanwhile. The lock is released before the probe runs.
std::shared_ptr<Probe> probe() {
    std::lock_guard<std::mutex> lock(gProbeMutex);
    return gProbe;
}

// Posting order is delivery order: one queue, drained in order on the main thread.
void deliver(const char* method, std::string text, int number, std::function<void()> handler) {
    // The text and handler move into the task, but method stays a bare pointer that is read later,
    // so callers must pass a string literal.
    eng::MainQueue::post([method, text = std::move(text), number, handler = std::move(handler)] {
        handler();
        // Runs after the handler, so a counted delivery is one whose handler has returned.
        if (auto p = probe()) (*p)(method, text, number);
    });
}

std::string str(JNIEnv* env, jstring s) { return JniPlatform::fromJava(env, s); }
}  // namespace

void setDeliveryProbe(Probe p) {
    std::lock_guard<std::mutex> lock(gProbeMutex);
    // An empty function, such as the nullptr passed at stop, clears the probe, and deliver then
    // skips it.
    gProbe = p ? std::make_shared<Probe>(std::move(p)) : nullptr;
}

}  // namespace jni_natives

using jni_natives::deliver;

// Builds the exported name by which the VM finds the native, so package, class and method must
// match the Java declaration exactly. Uses must stay inside extern "C", as C++ name mangling would
// hide them.
#define BRIDGE_NATIVE(name) JNIEXPORT void JNICALL Java_org_tavora_crossword_PlatformBridge_##name

extern "C" {

BRIDGE_NATIVE(onFBConnectSuccess)(JNIEnv*, jclass) { deliver("onFBConnectSuccess", "", 0, [] { handleFBConnectSuccess(); }); }

BRIDGE_NATIVE(setFBAuthParams)(JNIEnv* env, jclass, jstring json) {
    // Converted before posting because env belongs to this thread and the jstring reference ends
    // when the native returns.
    std::string j = jni_natives::str(env, json);
    deliver("setFBAuthParams", j, 0, [j] { handleFBAuthParams(j); });
}

BRIDGE_NATIVE(onGiveMoreCoins)(JNIEnv* env, jclass, jstring json) {
    std::string j = jni_natives::str(env, json);
    deliver("onGiveMoreCoins", j, 0, [j] { handleGiveMoreCoins(j); });
}

BRIDGE_NATIVE(handleVideoAvailabilityChanged)(JNIEnv*, jclass, jboolean available) {
    const bool a = available == JNI_TRUE;
    deliver("handleVideoAvailabilityChanged", "", a ? 1 : 0, [a] { handleVideoAvailabilityChanged(a); });
}

BRIDGE_NATIVE(onBannerAdLoaded)(JNIEnv*, jclass, jint width, jint height) {
    // The probe has room for one number and gets the width; the handler gets both sizes.
    deliver("onBannerAdLoaded", "", width, [width, height] { handleBannerAdLoaded(width, height); });
}

BRIDGE_NATIVE(onConfirmedDialog)(JNIEnv*, jclass, jint value) {
    deliver("onConfirmedDialog", "", value, [value] { handleConfirmAction(value); });
}

BRIDGE_NATIVE(onDownloadProgressChanged)(JNIEnv* env, jclass, jstring fileName, jint percent) {
    std::string f = jni_natives::str(env, fileName);
    deliver("onDownloadProgressChanged", f, percent, [f, percent] { handleDownloadProgress(f, percent); });
}

BRIDGE_NATIVE(onAchievementUnlocked)(JNIEnv* env, jclass, jstring id) {
    std::string a = jni_natives::str(env, id);
    deliver("onAchievementUnlocked", a, 0, [a] { handleAchievementUnlocked(a); });
}

BRIDGE_NATIVE(handlePromptConsent)(JNIEnv*, jclass) { deliver("handlePromptConsent", "", 0, [] { handlePromptConsent(); }); }

BRIDGE_NATIVE(handleCollectUserData)(JNIEnv* env, jclass, jstring a, jstring b, jstring c) {
    // All three texts must be copied before the native returns; the probe is shown just the first.
    std::string x = jni_natives::str(env, a), y = jni_natives::str(env, b), z = jni_natives::str(env, c);
    deliver("handleCollectUserData", x, 0, [x, y, z] { handleCollectUserData(x, y, z); });
}

BRIDGE_NATIVE(handleRemoteConfig)(JNIEnv* env, jclass, jstring json) {
    std::string j = jni_natives::str(env, json);
    deliver("handleRemoteConfig", j, 0, [j] { handleRemoteConfig(j); });
}

BRIDGE_NATIVE(handleDeeplink)(JNIEnv* env, jclass, jstring link) {
    std::string l = jni_natives::str(env, link);
    deliver("handleDeeplink", l, 0, [l] { handleDeeplink(l); });
}

}  // extern "C"
