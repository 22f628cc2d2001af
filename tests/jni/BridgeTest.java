// BridgeTest.java: drives the game's library from a JVM as the phone's activity would, and
// checks both directions of the platform bridge: every outgoing call's name, signature and
// arguments, every incoming callback's effect, delivery from other threads and strings with
// emoji.
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.tavora.crossword.GameHost;
import org.tavora.crossword.PlatformBridge;
import org.tavora.crossword.PlatformBridge.Call;

public final class BridgeTest {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    private static String cmd(String line) {
        String a = GameHost.command(line);
        if (!a.contains("\"ok\":true")) System.out.println("  (" + line + " -> " + a + ")");
        return a;
    }

    private static void step(double seconds) { GameHost.step((int) Math.round(seconds * 60)); }

    private static long intValue(String key) {
        Matcher m = Pattern.compile("\"value\":(-?\\d+)").matcher(cmd("get " + key));
        return m.find() ? Long.parseLong(m.group(1)) : Long.MIN_VALUE;
    }

    private static List<Call> callsOf(String name) {
        List<Call> out = new ArrayList<>();
        for (Call c : PlatformBridge.calls())
            if (c.name.equals(name)) out.add(c);
        return out;
    }

    private static Object arg(Call c, int i) { return c == null || c.args.length <= i ? null : c.args[i]; }

    // The outgoing table: method name and JNI signature, exactly as the bridge class has them.
    private static final String[][] OUTGOING = {
        {"getOS", "()I"}, {"isInternetAvailable", "()Z"}, {"performHapticFeedback", "(I)V"},
        {"getCountryCode", "()Ljava/lang/String;"},
        {"showConfirmDialog", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"showFullscreenAd", "(Ljava/lang/String;Z)V"}, {"isVideoReady", "(I)Z"}, {"watchVideoAd", "(I)V"},
        {"connectFB", "()V"}, {"fbLogout", "()V"}, {"isFBConnected", "()Z"}, {"likeFB", "()V"},
        {"followTwitter", "()V"}, {"shareEmail", "()V"}, {"onRateApp", "()V"},
        {"supportEmail", "(Ljava/lang/String;)V"}, {"trackEvent", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"trackFirebaseEvent", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"downloadFile", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
        {"downloadFileFromAWS", "(Ljava/lang/String;Ljava/lang/String;)V"}, {"notifyConsent", "(I)V"},
        {"requestUserData", "()V"}, {"isUpdateAvailable", "()Z"},
    };

    private static void outgoing() {
        for (String[] row : OUTGOING) {
            PlatformBridge.clear();
            String answer = GameHost.callOutgoing(row[0]);
            List<Call> calls = callsOf(row[0]);
            check(!calls.isEmpty() && calls.get(0).signature.equals(row[1]),
                  row[0] + row[1] + " reaches the bridge class" + (calls.isEmpty() ? "" : " as " + calls.get(0)));
            if (calls.isEmpty()) continue;
            switch (row[0]) {
                case "getOS": check(answer.equals("2"), "getOS answers the class's 2"); break;
                case "getCountryCode": check(answer.equals("DE"), "the country code crosses back"); break;
                case "isInternetAvailable": check(answer.equals("true"), "internet answer crosses back"); break;
                case "performHapticFeedback": check(Integer.valueOf(1).equals(arg(calls.get(0), 0)), "haptic kind 1"); break;
                case "showConfirmDialog":
                    check("Keep \"this\"?".equals(arg(calls.get(0), 0)) && "Yes or no 😀".equals(arg(calls.get(0), 1)),
                          "the dialog's texts arrive intact");
                    break;
                case "showFullscreenAd":
                    check("QUESTION_COMPELTE".equals(arg(calls.get(0), 0)) && Boolean.TRUE.equals(arg(calls.get(0), 1)),
                          "placement and flag");
                    break;
                case "shareEmail": {
                    boolean share = false, clicked = false;
                    for (Call c : callsOf("trackFirebaseEvent"))
                        share |= "share".equals(arg(c, 0)) && "{\"share_triggered_by\":\"MENU_SHARE\"}".equals(arg(c, 1));
                    for (Call c : callsOf("trackEvent")) clicked |= "Share Clicked".equals(arg(c, 0));
                    check(share && clicked, "share sends its two events");
                    break;
                }
                case "supportEmail": check("cohort 3, game 𝄞42".equals(arg(calls.get(0), 0)), "a non-BMP character arrives intact"); break;
                case "downloadFile":
                    check("category-metadata.json".equals(arg(calls.get(0), 2)) &&
                          String.valueOf(arg(calls.get(0), 0)).endsWith("main-puzzle/category-metadata.json"),
                          "url, destination and file name");
                    break;
                case "downloadFileFromAWS": check("main-puzzle/categories/space.zip".equals(arg(calls.get(0), 0)), "the object key"); break;
                case "notifyConsent": check(Integer.valueOf(1).equals(arg(calls.get(0), 0)), "consent 1"); break;
                default: break;
            }
        }
        // A Java exception in a bridge method is cleared: the game goes on.
        PlatformBridge.throwOnSupport = true;
        GameHost.callOutgoing("supportEmail");
        PlatformBridge.throwOnSupport = false;
        check(GameHost.probe().contains("exceptions=1"), "a throwing bridge method is cleared and counted: " + GameHost.probe());
        check(GameHost.callOutgoing("getOS").equals("2"), "and the next call works");
    }

    private static void bannerRules() {
        PlatformBridge.clear();
        cmd("set tutorial-hint-shown bool false");
        GameHost.callOutgoing("showBannerAd");
        check(callsOf("showBannerAd").isEmpty(), "no banner before the tutorial hints are done");
        GameHost.callOutgoing("hideBaneerAd");
        check(callsOf("hideBaneerAd").isEmpty(), "hiding no banner calls nothing");
        cmd("set tutorial-hint-shown bool true");
        GameHost.callOutgoing("showBannerAd");
        GameHost.callOutgoing("showBannerAd");
        check(callsOf("showBannerAd").size() == 1, "one banner however often it is asked for");
        GameHost.callOutgoing("hideBaneerAd");
        check(callsOf("hideBaneerAd").size() == 1, "then it hides once");
    }

    private static void incoming() {
        step(0.5);  // callbacks the outgoing checks caused arrive first
        cmd("set coins int 100");
        long coins = intValue("coins");
        PlatformBridge.onGiveMoreCoins("{\"coins\":25}");
        step(0.1);
        check(intValue("coins") == coins + 25, "onGiveMoreCoins pays 25 (" + coins + " -> " + intValue("coins") + ")");

        coins = intValue("coins");
        PlatformBridge.clear();
        GameHost.callOutgoing("watchVideoAd");  // the class answers with a finished video at once
        step(0.2);
        check(!callsOf("watchVideoAd").isEmpty() && Integer.valueOf(0).equals(arg(callsOf("watchVideoAd").get(0), 0)),
              "a rewarded video for coins asks with purpose 0");
        check(intValue("coins") > coins, "and its reward arrives through onGiveMoreCoins");

        PlatformBridge.clear();
        PlatformBridge.handleDeeplink("/share");
        step(0.1);
        check(callsOf("shareEmail").size() == 1, "a share deep link shares");

        PlatformBridge.clear();
        PlatformBridge.onAchievementUnlocked("like_fb");
        step(0.1);
        boolean like = false;
        for (Call c : callsOf("trackEvent")) like |= "Facebook Like".equals(arg(c, 0));
        check(like, "onAchievementUnlocked(like_fb) sends Facebook Like");

        PlatformBridge.handlePromptConsent();
        step(0.1);
        check(cmd("get show_terms").contains("\"value\":true"), "a consent request stores show_terms");

        PlatformBridge.setFBAuthParams("{\"uid\":\"only-uid\"}");
        PlatformBridge.onConfirmedDialog(2);
        PlatformBridge.onBannerAdLoaded(320, 50);
        PlatformBridge.handleVideoAvailabilityChanged(true);
        PlatformBridge.handleCollectUserData("a", "b", "c");
        PlatformBridge.onFBConnectSuccess();
        step(0.1);
        check(cmd("scene").contains("\"ok\":true"), "the other callbacks are taken without harm");

        PlatformBridge.handleRemoteConfig("{\"daily_quiz_price\":40}");
        step(0.1);
        cmd("set tutorials_shown_daily_quizzes bool true");
        cmd("daily calendar 2026 1");
        step(0.5);
        check(cmd("daily").contains("\"cost\":\"40\""), "remote configuration sets the daily price to 40");
        cmd("lobby");
        step(0.5);
    }

    private static void threads() throws InterruptedException {
        String before = GameHost.probe();
        long start = Long.parseLong(before.replaceAll(".*delivered=(\\d+).*", "$1"));
        final int perThread = 2500;
        List<Thread> senders = new ArrayList<>();
        for (int t = 0; t < 4; t++) {
            final int id = t;
            Thread th = new Thread(() -> {
                for (int i = 0; i < perThread; i++) PlatformBridge.onDownloadProgressChanged("probe/t" + id + "/x", i);
            });
            senders.add(th);
            th.start();
        }
        // The game keeps stepping on this (its main) thread meanwhile.
        while (senders.stream().anyMatch(Thread::isAlive)) GameHost.step(1);
        for (Thread th : senders) th.join();
        GameHost.step(2);
        String p = GameHost.probe();
        long delivered = Long.parseLong(p.replaceAll(".*delivered=(\\d+).*", "$1"));
        check(delivered - start == 4 * perThread, "10,000 callbacks from 4 threads all delivered (" + (delivered - start) + ")");
        check(p.contains("offMain=0"), "all on the main thread: " + p);
        check(p.contains("outOfOrder=0"), "each thread's in order: " + p);
    }

    private static void strings() {
        String[] texts = {"emoji 😀🎉", "quote \" and backslash \\", "music 𝄞 and Ünïcödé", "中文字", "tab\tand\nnewline", ""};
        for (String s : texts) {
            PlatformBridge.clear();
            GameHost.roundTrip(s);
            List<Call> c = callsOf("trackEvent");
            check(c.size() == 1 && s.equals(arg(c.get(0), 1)), "round trip of \"" + s + "\"");
        }
    }

    public static void main(String[] args) throws Exception {
        // args: library, resources, data folder
        System.load(args[0]);
        PlatformBridge.answerDownloads = true;
        check(GameHost.start(args[2], args[1], 640, 1136, 7), "the game starts on the data folder");
        cmd("clock set 1798200000");
        cmd("settle");
        step(4);
        cmd("settle");
        outgoing();
        bannerRules();
        incoming();
        threads();
        strings();
        GameHost.stop();
        System.out.println(failures == 0 ? "all passed" : failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
