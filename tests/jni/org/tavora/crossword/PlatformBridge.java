// PlatformBridge.java: the test stand-in of the phone's bridge class: every static method the
// game calls records its name, JNI signature and arguments and answers from a script; the
// native methods are the game's incoming callbacks.
package org.tavora.crossword;

import java.util.ArrayList;
import java.util.List;

public final class PlatformBridge {
    private PlatformBridge() {}

    public static final class Call {
        public final String name, signature;
        public final Object[] args;
        Call(String name, String signature, Object... args) {
            this.name = name;
            this.signature = signature;
            this.args = args;
        }
        @Override public String toString() {
            StringBuilder b = new StringBuilder(name).append(signature);
            for (Object a : args) b.append(" | ").append(a);
            return b.toString();
        }
    }

    private static final List<Call> calls = new ArrayList<>();

    // Scripted answers.
    public static volatile int os = 2;
    public static volatile boolean internet = true, videoReady = true, fbConnected = false, updateAvailable = false;
    public static volatile String country = "DE";
    // A rewarded video pays at once, as a finished video would.
    public static volatile String videoReward = "{\"type\":\"watch-video\",\"coins\":1}";
    // Downloads report progress and completion at once.
    public static volatile boolean answerDownloads = true;
    public static volatile int confirmAnswer = 1;
    public static volatile boolean throwOnSupport = false;

    private static void record(String name, String sig, Object... args) {
        synchronized (calls) {
            calls.add(new Call(name, sig, args));
        }
    }

    public static List<Call> calls() {
        synchronized (calls) {
            return new ArrayList<>(calls);
        }
    }

    public static void clear() {
        synchronized (calls) {
            calls.clear();
        }
    }

    public static int getOS() { record("getOS", "()I"); return os; }
    public static boolean isInternetAvailable() { record("isInternetAvailable", "()Z"); return internet; }
    public static void performHapticFeedback(int kind) { record("performHapticFeedback", "(I)V", kind); }
    public static String getCountryCode() { record("getCountryCode", "()Ljava/lang/String;"); return country; }
    public static void showConfirmDialog(String title, String message) {
        record("showConfirmDialog", "(Ljava/lang/String;Ljava/lang/String;)V", title, message);
        onConfirmedDialog(confirmAnswer);
    }
    public static void showBannerAd() { record("showBannerAd", "()V"); }
    public static void hideBaneerAd() { record("hideBaneerAd", "()V"); }
    public static void showFullscreenAd(String placement, boolean flag) {
        record("showFullscreenAd", "(Ljava/lang/String;Z)V", placement, flag);
    }
    public static void watchVideoAd(int purpose) {
        record("watchVideoAd", "(I)V", purpose);
        if (videoReward != null) onGiveMoreCoins(videoReward);
    }
    public static boolean isVideoReady(int purpose) { record("isVideoReady", "(I)Z", purpose); return videoReady; }
    public static void connectFB() { record("connectFB", "()V"); }
    public static void fbLogout() { record("fbLogout", "()V"); }
    public static boolean isFBConnected() { record("isFBConnected", "()Z"); return fbConnected; }
    public static void likeFB() { record("likeFB", "()V"); }
    public static void followTwitter() { record("followTwitter", "()V"); }
    public static void shareEmail() { record("shareEmail", "()V"); }
    public static void onRateApp() { record("onRateApp", "()V"); }
    public static void supportEmail(String text) {
        record("supportEmail", "(Ljava/lang/String;)V", text);
        if (throwOnSupport) throw new IllegalStateException("no mail app");
    }
    public static void trackEvent(String name, String params) {
        record("trackEvent", "(Ljava/lang/String;Ljava/lang/String;)V", name, params);
    }
    public static void trackFirebaseEvent(String name, String params) {
        record("trackFirebaseEvent", "(Ljava/lang/String;Ljava/lang/String;)V", name, params);
    }
    public static void downloadFile(String url, String destination, String fileName) {
        record("downloadFile", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", url, destination, fileName);
        if (answerDownloads) {
            onDownloadProgressChanged(fileName, 50);
            onDownloadProgressChanged(fileName, -1);  // nothing is fetched here
        }
    }
    public static void downloadFileFromAWS(String key, String destination) {
        record("downloadFileFromAWS", "(Ljava/lang/String;Ljava/lang/String;)V", key, destination);
        if (answerDownloads) onDownloadProgressChanged(key, 30);
    }
    public static void notifyConsent(int consent) { record("notifyConsent", "(I)V", consent); }
    public static void requestUserData() { record("requestUserData", "()V"); }
    public static boolean isUpdateAvailable() { record("isUpdateAvailable", "()Z"); return updateAvailable; }

    // Incoming: implemented by the game's library.
    public static native void onFBConnectSuccess();
    public static native void setFBAuthParams(String json);
    public static native void onGiveMoreCoins(String json);
    public static native void handleVideoAvailabilityChanged(boolean available);
    public static native void onBannerAdLoaded(int width, int height);
    public static native void onConfirmedDialog(int value);
    public static native void onDownloadProgressChanged(String fileName, int percent);
    public static native void onAchievementUnlocked(String achievementId);
    public static native void handlePromptConsent();
    public static native void handleCollectUserData(String a, String b, String c);
    public static native void handleRemoteConfig(String json);
    public static native void handleDeeplink(String link);
}
