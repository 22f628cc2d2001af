// JniPlatform.h: the phone's platform side: every call is one static method of the platform
// bridge class, by the names and JNI signatures of the bridge's table.
#pragma once
#include <jni.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/PlatformSide.h"

class JniPlatform : public PlatformSide {
public:
    // Null when the class cannot be found. Call it on a Java thread (the class is looked up
    // with that thread's class loader and kept as a global reference).
    static std::unique_ptr<JniPlatform> create(JavaVM* vm, JNIEnv* env, const std::string& className);
    ~JniPlatform() override;

    int getOS() override;
    bool isInternetAvailable() override;
    void performHapticFeedback(int kind) override;
    std::string getCountryCode() override;
    void showConfirmDialog(const std::string& title, const std::string& message) override;
    void showBannerAd() override;
    void hideBaneerAd() override;
    void showFullscreenAd(const std::string& placement, bool flag) override;
    void watchVideoAd(int purpose) override;
    bool isVideoReady(int purpose) override;
    void connectFB() override;
    void fbLogout() override;
    bool isFBConnected() override;
    void likeFB() override;
    void followTwitter() override;
    // The bridge method answers nothing: a call that did not throw counts as shared.
    bool shareEmail() override;
    void onRateApp() override;
    void supportEmail(const std::string& text) override;
    void trackEvent(const std::string& name, const std::string& params) override;
    void trackFirebaseEvent(const std::string& name, const std::string& params) override;
    void downloadFile(const std::string& url, const std::string& destination, const std::string& fileName) override;
    void downloadFileFromAWS(const std::string& key, const std::string& destination) override;
    void notifyConsent(int consent) override;
    void requestUserData() override;
    bool isUpdateAvailable() override;

    // Java exceptions thrown by bridge methods, each logged and cleared.
    int exceptionsCleared() const { return exceptions_; }

    // The Java string of UTF-8 text (a new local reference), and back.
    static jstring toJava(JNIEnv* env, const std::string& utf8);
    static std::string fromJava(JNIEnv* env, jstring s);

private:
    JniPlatform(JavaVM* vm, jclass cls) : vm_(vm), cls_(cls) {}
    JNIEnv* env();
    jmethodID method(JNIEnv* env, const char* name, const char* signature);
    bool cleared(JNIEnv* env, const char* name);
    template <class... A>
    void callVoid(const char* name, const char* sig, A... args);

    JavaVM* vm_;
    jclass cls_;
    std::mutex mutex_;
    std::map<std::string, jmethodID> methods_;
    std::atomic<int> exceptions_{0};
};
