package games.corvalune.tallowbrine;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Objects;
import java.util.stream.Stream;

/**
 * Loads libtallowbrine.so into a real JVM and checks the game's platform bridge end to end:
 * bridge function → JNI backend → this helper class, and the exported callbacks back.
 * Arguments: the path of libtallowbrine.so, then of libtallowbrine_jvmtest.so.
 */
public final class BridgeTest {
    private static final String HELPER = "games/corvalune/tallowbrine/JNIHelper";
    private static int passed = 0;
    private static int failed = 0;

    private interface Body {
        void run() throws Exception;
    }

    private record BridgeCase(String function, String first, int a, int b, List<List<Object>> expected) {}

    private record MalformedText(String label, byte[] bytes, String expected) {}

    private record MissingCall(String label, String classPath, String method, String signature) {}

    public static void main(String[] args) throws IOException {
        if (args.length != 2) {
            System.out.println("usage: BridgeTest <libtallowbrine.so> <libtallowbrine_jvmtest.so>");
            System.exit(2);
        }
        Path dataDir = Files.createTempDirectory("tallowbrine-jvm-");
        try {
            // The shipped library first: its load hook installs the JNI backend.
            System.load(Path.of(args[0]).toAbsolutePath().toString());
            System.load(Path.of(args[1]).toAbsolutePath().toString());
            runChecks(dataDir);
        } catch (Throwable t) {
            failed++;
            System.out.println("FAIL setting up: " + t);
        } finally {
            try {
                BridgeTestEntry.shutdown();
            } catch (Throwable ignored) {
                // The library may not have loaded at all.
            }
            deleteTree(dataDir);
        }
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 && passed > 0 ? 0 : 1);
    }

    private static void runChecks(Path dataDir) {
        check("the load hook installs the platform backend", () -> {
            expect(BridgeTestEntry.startHeadless(dataDir.toString()), "no platform backend after loading");
        });
        check("every bridge function reaches its helper method with its arguments", BridgeTest::everyBridgeFunction);
        check("PCRateApp records that the rate button was used", () -> {
            bridge("PCRateApp", "settings", 0, 0);
            expect(BridgeTestEntry.storedBool("rate_app_btn_clicked"), "rate_app_btn_clicked not stored");
        });
        check("texts reach Java byte for byte", BridgeTest::textsSurvive);
        check("malformed UTF-8 becomes U+FFFD and nothing else changes", BridgeTest::malformedTexts);
        check("PCIsAdAvailable returns what Java answers", () -> {
            for (boolean answer : new boolean[] {true, false, true}) {
                JNIHelper.adAvailable = answer;
                expectEquals(answer, bridge("PCIsAdAvailable", null, 1, 0), "answer");
                expectEquals(List.of(List.of("isAdAvailable", 1)), takeCalls(), "calls");
            }
        });
        check("each finished rewarded video credits 300 coins and says so", () -> {
            expectEquals(1000, BridgeTestEntry.coins(), "coins at start");
            for (int coins : new int[] {1300, 1600}) {
                int notified = BridgeTestEntry.notifications("notif_1");
                JNIHelper.handleRewardedVideoComplete();
                expectEquals(coins, BridgeTestEntry.coins(), "coins");
                expectEquals(notified + 1, BridgeTestEntry.notifications("notif_1"), "notif_1 broadcasts");
            }
        });
        check("the banner waits for the tutorial", () -> {
            bridge("PCShowBannerAd", null, 0, 0);
            expectEquals(List.of(), takeCalls(), "calls before the tutorial");
            BridgeTestEntry.setTutorialCompleted();
            bridge("PCShowBannerAd", null, 0, 0);
            expectEquals(List.of(List.of("showBannerAd")), takeCalls(), "calls after the tutorial");
        });
        check("interstitials wait 120 seconds and for an available advert", BridgeTest::interstitialPacing);
        check("a missing class or method logs once and leaves the game running", BridgeTest::missingMethods);
        check("an exception thrown by the helper is cleared and logged", BridgeTest::throwingHelper);
        check("a thread the VM does not know is attached and detached again", BridgeTest::unknownThread);
        check("many calls inside one native call", () -> {
            byte[] name = utf8("é ✓ 🎲");
            BridgeTestEntry.repeatBridge("PCTrackEvent", name, name, 0, 0, 2000);
            List<List<Object>> calls = takeCalls();
            expectEquals(2000, calls.size(), "calls");
            expectEquals(List.of("trackEvent", "é ✓ 🎲", "é ✓ 🎲"), calls.get(1999), "last call");
        });
        check("a game deals from the seed of the ticket startGame answers with", BridgeTest::ticketSeeds);
        check("a seed handed over outside startGame starts a game of its mode", () -> {
            JNIHelper.handleTicketSeed(2, 77L);
            BridgeTestEntry.stepFrames(2);
            expect(BridgeTestEntry.inGameScene(), "no game started");
            BridgeTestEntry.leaveScene();
            List<List<Object>> calls = takeCalls();
            expectEquals(1, calls.size(), "calls " + calls);
            expectEquals("gameRecordFinished", calls.get(0).get(0), "call");
            expect(((String) calls.get(0).get(1)).contains("\"seed\":77,"), "record " + calls.get(0).get(1));
            logLines();
        });
        check("the exit request ends the run loop after a frame", () -> {
            JNIHelper.exitOnRequest = true;
            bridge("PCHandleGameExit", null, 0, 0);
            expectEquals(List.of(List.of("handleGameExit")), takeCalls(), "calls");
            expect(!BridgeTestEntry.isEnded(), "ended before the frame carried it out");
            BridgeTestEntry.stepFrames(1);
            expect(BridgeTestEntry.isEnded(), "the run loop did not end");
        });
    }

    private static void everyBridgeFunction() {
        String rate = "{\"triggered_by\":\"home_scene\"}";
        List<BridgeCase> cases = List.of(
                new BridgeCase("PCShowLeaderboard", null, 0, 0, List.of(List.of("showLeaderboard"))),
                new BridgeCase("PCUpdateHighScore", null, 2, 41, List.of(List.of("updateHighScore", 2, 41))),
                new BridgeCase("PCUpdateHighScore", null, 3, Integer.MAX_VALUE,
                        List.of(List.of("updateHighScore", 3, Integer.MAX_VALUE))),
                new BridgeCase("PCContactSupport", null, 0, 0,
                        List.of(List.of("openUrl", BridgeTestEntry.url("support")))),
                new BridgeCase("PCRateApp", "home_scene", 0, 0,
                        List.of(List.of("trackEvent", "rate_app", rate), List.of("rateApp"))),
                new BridgeCase("PCShare", null, 0, 0,
                        List.of(List.of("trackEvent", "share_app", ""), List.of("shareApp"))),
                new BridgeCase("PCMoreApps", null, 0, 0,
                        List.of(List.of("trackEvent", "more_apps", ""),
                                List.of("openUrl", BridgeTestEntry.url("developer")))),
                new BridgeCase("PCHideBannerAd", null, 0, 0, List.of(List.of("hideBannerAd"))),
                new BridgeCase("PCIsAdAvailable", null, 1, 0, List.of(List.of("isAdAvailable", 1))),
                new BridgeCase("PCLoadFullscreenAd", null, 0, 0, List.of(List.of("loadInterstitialAd"))),
                new BridgeCase("PCWatchVideoAd", null, 0, 0, List.of(List.of("showRewardedVideo"))),
                new BridgeCase("PCHandleGameExit", null, 0, 0, List.of(List.of("handleGameExit"))),
                new BridgeCase("PCStartGame", null, 3, 0, List.of(List.of("startGame", 3))),
                new BridgeCase("PCGameRecordFinished", "{\"mode\":\"moves\"} é", 0, 0,
                        List.of(List.of("gameRecordFinished", "{\"mode\":\"moves\"} é"))),
                new BridgeCase("PCRequestDailyGame", null, 0, 0, List.of(List.of("requestDailyGame"))));
        expect(BridgeTestEntry.url("support").startsWith("https://"), "support address");
        expect(BridgeTestEntry.url("developer").startsWith("https://"), "developer address");
        for (BridgeCase c : cases) {
            bridge(c.function(), c.first(), c.a(), c.b());
            expectEquals(c.expected(), takeCalls(), c.function() + "(" + c.first() + ", " + c.a() + ", " + c.b() + ")");
        }
        // PCTrackEvent takes its two texts apart, in order.
        BridgeTestEntry.callBridge("PCTrackEvent", utf8("sound_off"), utf8("{\"a\":1}"), 0, 0);
        expectEquals(List.of(List.of("trackEvent", "sound_off", "{\"a\":1}")), takeCalls(), "PCTrackEvent");
        expectEquals(List.of(), logLines(), "log lines");
    }

    private static void textsSurvive() {
        List<String> texts = List.of("é ✓ 🎲", "", "🎲", "a\u0000b", "日本語のテキスト", "x".repeat(70000) + "🎲");
        for (String text : texts) {
            byte[] bytes = utf8(text);
            BridgeTestEntry.callBridge("PCTrackEvent", bytes, bytes, 0, 0);
            List<List<Object>> calls = takeCalls();
            expectEquals(1, calls.size(), "calls for " + shorten(text));
            for (int i = 1; i <= 2; i++) {
                String got = (String) calls.get(0).get(i);
                expect(Arrays.equals(bytes, utf8(got)), "argument " + i + " changed: " + shorten(text) + " → " + shorten(got));
            }
        }
    }

    private static void malformedTexts() {
        List<MalformedText> cases = List.of(
                new MalformedText("a lone 0xFF", bytes(0x61, 0xFF, 0x62), "a\uFFFDb"),
                new MalformedText("a cut 4-byte sequence", bytes(0xF0, 0x9F, 0x8E), "\uFFFD"),
                new MalformedText("a cut sequence then ASCII", bytes(0xE2, 0x9C, 0x41), "\uFFFDA"),
                new MalformedText("an overlong NUL", bytes(0xC0, 0x80), "\uFFFD\uFFFD"),
                new MalformedText("an encoded surrogate", bytes(0xED, 0xA0, 0x80), "\uFFFD\uFFFD\uFFFD"),
                new MalformedText("past U+10FFFF", bytes(0xF4, 0x90, 0x80, 0x80), "\uFFFD\uFFFD\uFFFD\uFFFD"),
                new MalformedText("a stray continuation", bytes(0x80, 0x7A), "\uFFFDz"));
        for (MalformedText c : cases) {
            BridgeTestEntry.callBridge("PCTrackEvent", c.bytes(), utf8("ok"), 0, 0);
            expectEquals(List.of(List.of("trackEvent", c.expected(), "ok")), takeCalls(), c.label());
        }
    }

    private record TicketCase(String label, int mode, Long ticket, boolean dealsFromIt, boolean logs) {}

    private static void ticketSeeds() {
        List<TicketCase> cases = List.of(
                new TicketCase("a moves ticket", 2, 4_000_000_000L, true, false),
                new TicketCase("a timed ticket of seed 0", 3, 0L, true, false),
                new TicketCase("an endless ticket", 1, 12345L, true, false),
                new TicketCase("no ticket", 2, null, false, false),
                new TicketCase("a seed below 0", 2, -1L, false, true),
                new TicketCase("a seed past 32 bits", 3, 1L << 32, false, true));
        for (TicketCase c : cases) {
            JNIHelper.tickets.clear();
            if (c.ticket() != null) JNIHelper.tickets.put(c.mode(), c.ticket());
            BridgeTestEntry.startGameScene(c.mode());
            BridgeTestEntry.leaveScene();
            List<List<Object>> calls = takeCalls();
            expectEquals(List.of("startGame", c.mode()), calls.get(0), c.label() + ": first call");
            List<Object> finished = calls.get(calls.size() - 1);
            expectEquals("gameRecordFinished", finished.get(0), c.label() + ": last call");
            String record = (String) finished.get(1);
            String seedMember = "\"seed\":" + c.ticket() + ",";
            expectEquals(c.dealsFromIt(), record.contains(seedMember), c.label() + ": " + record);
            boolean logged = logLines().stream().anyMatch(l -> l.startsWith("[platform] ") && l.contains("out of range"));
            expectEquals(c.logs(), logged, c.label() + ": logged");
        }
    }

    private static void interstitialPacing() {
        JNIHelper.adAvailable = true;
        bridge("PCShowFullscreenAd", null, 0, 0);
        expect(!takeCalls().contains(List.of("showInterstitialAd")), "an interstitial right after start");

        stepUntilInterstitialSeconds(95);
        expectEquals(List.of(List.of("loadInterstitialAd")), takeCalls(), "calls by second 95");
        stepUntilInterstitialSeconds(120);

        JNIHelper.adAvailable = false;
        bridge("PCShowFullscreenAd", null, 0, 0);
        expectEquals(List.of(List.of("isAdAvailable", 1)), takeCalls(), "no advert loaded");
        expect(BridgeTestEntry.interstitialSeconds() >= 120, "the timer stopped counting");

        JNIHelper.adAvailable = true;
        bridge("PCShowFullscreenAd", null, 0, 0);
        expectEquals(List.of(List.of("isAdAvailable", 1), List.of("showInterstitialAd")), takeCalls(), "advert loaded");
        expectEquals(0, BridgeTestEntry.interstitialSeconds(), "timer after the show");

        BridgeTestEntry.stepFrames(60 * 5);
        bridge("PCShowFullscreenAd", null, 0, 0);
        expectEquals(List.of(), takeCalls(), "a second interstitial within 120 seconds");
    }

    private static void stepUntilInterstitialSeconds(int seconds) {
        for (int guard = 0; BridgeTestEntry.interstitialSeconds() < seconds; guard++) {
            expect(guard < 200 * 60, "the interstitial timer does not count");
            BridgeTestEntry.stepFrames(1);
        }
    }

    private static void missingMethods() {
        List<MissingCall> cases = List.of(
                new MissingCall("a void method the helper lacks", HELPER, "showSplashOffer", "()V"),
                new MissingCall("a bool method the helper lacks", HELPER, "isVideoReady", "()Z"),
                new MissingCall("a method with another signature", HELPER, "isAdAvailable", "()Z"),
                new MissingCall("a class that does not exist", "games/corvalune/tallowbrine/NoSuchHelper",
                        "showLeaderboard", "()V"));
        for (MissingCall c : cases) {
            JNIHelper.adAvailable = true;
            expect(!BridgeTestEntry.callDirect(c.classPath(), c.method(), c.signature()), c.label() + " answered true");
            List<String> lines = logLines();
            expectEquals(1, lines.size(), c.label() + ": log lines " + lines);
            expect(lines.get(0).startsWith("[jni] ") && lines.get(0).contains(c.method()), c.label() + ": " + lines);
            // The same call again is not logged again: a per-frame call cannot flood the log.
            BridgeTestEntry.callDirect(c.classPath(), c.method(), c.signature());
            expectEquals(List.of(), logLines(), c.label() + " the second time");
            expectEquals(List.of(), takeCalls(), c.label() + ": calls");
        }
        long before = BridgeTestEntry.frames();
        BridgeTestEntry.stepFrames(10);
        expectEquals(before + 10, BridgeTestEntry.frames(), "frames stepped");
        expect(!BridgeTestEntry.isEnded(), "the game ended");
        bridge("PCShowLeaderboard", null, 0, 0);
        expectEquals(List.of(List.of("showLeaderboard")), takeCalls(), "a call afterwards");
    }

    private static void throwingHelper() {
        JNIHelper.adAvailable = true;
        for (String[] c : new String[][] {{"showLeaderboard", "PCShowLeaderboard"}, {"isAdAvailable", "PCIsAdAvailable"}}) {
            JNIHelper.throwingMethod = c[0];
            expect(!bridge(c[1], null, 1, 0), c[1] + " answered true");
            expectEquals(1, takeCalls().size(), c[1] + ": calls");
            List<String> lines = logLines();
            expectEquals(1, lines.size(), c[1] + ": log lines " + lines);
            expect(lines.get(0).startsWith("[jni] ") && lines.get(0).contains(c[0])
                            && lines.get(0).contains("thrown on purpose"), c[1] + ": " + lines.get(0));
        }
        JNIHelper.throwingMethod = null;
        expect(bridge("PCIsAdAvailable", null, 1, 0), "PCIsAdAvailable after the exceptions");
        expectEquals(List.of(List.of("isAdAvailable", 1)), takeCalls(), "calls after the exceptions");
        expectEquals(List.of(), logLines(), "log lines after the exceptions");
    }

    private static void unknownThread() {
        JNIHelper.adAvailable = true;
        byte[] text = utf8("é ✓ 🎲");
        BridgeTestEntry.callBridgeOnNewThread("PCUpdateHighScore", null, null, 3, 7);
        BridgeTestEntry.callBridgeOnNewThread("PCTrackEvent", text, text, 0, 0);
        expect(BridgeTestEntry.callBridgeOnNewThread("PCIsAdAvailable", null, null, 1, 0), "PCIsAdAvailable");
        expectEquals(List.of(List.of("updateHighScore", 3, 7), List.of("trackEvent", "é ✓ 🎲", "é ✓ 🎲"),
                List.of("isAdAvailable", 1)), takeCalls(), "calls");
        boolean stillAttached = Thread.getAllStackTraces().keySet().stream()
                .anyMatch(t -> t.getName().equals("tallowbrine-native"));
        expect(!stillAttached, "a native thread is still attached after it ended");
        expectEquals(List.of(), logLines(), "log lines");
    }

    // ---- harness ---------------------------------------------------------------------------

    private static void check(String name, Body body) {
        JNIHelper.calls.clear();
        JNIHelper.adAvailable = false;
        JNIHelper.throwingMethod = null;
        JNIHelper.exitOnRequest = false;
        try {
            logLines();
            body.run();
            passed++;
            System.out.println("ok   " + name);
        } catch (Throwable t) {
            failed++;
            System.out.println("FAIL " + name + ": " + t);
        }
    }

    private static boolean bridge(String function, String first, int a, int b) {
        return BridgeTestEntry.callBridge(function, first == null ? null : utf8(first), null, a, b);
    }

    private static List<List<Object>> takeCalls() {
        synchronized (JNIHelper.calls) {
            List<List<Object>> calls = new ArrayList<>(JNIHelper.calls);
            JNIHelper.calls.clear();
            return calls;
        }
    }

    private static List<String> logLines() {
        String text = new String(BridgeTestEntry.takeLog(), StandardCharsets.UTF_8);
        return text.isEmpty() ? List.of() : List.of(text.split("\n"));
    }

    private static void expect(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    private static void expectEquals(Object expected, Object actual, String what) {
        if (!Objects.equals(expected, actual))
            throw new AssertionError(what + ": expected " + expected + ", got " + actual);
    }

    private static byte[] utf8(String text) { return text.getBytes(StandardCharsets.UTF_8); }

    private static byte[] bytes(int... values) {
        byte[] out = new byte[values.length];
        for (int i = 0; i < values.length; i++) out[i] = (byte) values[i];
        return out;
    }

    private static String shorten(String text) {
        return text.length() <= 40 ? text : text.substring(0, 20) + "…(" + text.length() + " chars)";
    }

    private static void deleteTree(Path root) throws IOException {
        if (!Files.exists(root)) return;
        try (Stream<Path> paths = Files.walk(root)) {
            for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) Files.deleteIfExists(p);
        }
    }
}
