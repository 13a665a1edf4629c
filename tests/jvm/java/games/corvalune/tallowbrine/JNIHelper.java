package games.corvalune.tallowbrine;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * Stands in for the phone shell's helper class: every static method the game calls records its
 * name and arguments. The two natives are the callbacks libtallowbrine.so exports.
 */
public final class JNIHelper {
    /** One entry per call: the method name followed by its arguments. */
    public static final List<List<Object>> calls = Collections.synchronizedList(new ArrayList<>());
    /** What isAdAvailable answers. */
    public static volatile boolean adAvailable = false;
    /** The method that throws instead of returning, or null. */
    public static volatile String throwingMethod = null;
    /** handleGameExit confirms at once, as a shell whose user agreed to leave. */
    public static volatile boolean exitOnRequest = false;

    /** The ticket startGame answers with, by mode (a seed the callback may refuse, too). */
    public static final java.util.Map<Integer, Long> tickets = new java.util.concurrent.ConcurrentHashMap<>();

    private JNIHelper() {}

    public static native void handleRewardedVideoComplete();

    public static native void handleFinishGame();

    public static native void handleTicketSeed(int mode, long seed);

    private static void record(String method, Object... args) {
        List<Object> call = new ArrayList<>();
        call.add(method);
        call.addAll(Arrays.asList(args));
        calls.add(Collections.unmodifiableList(call));
        if (method.equals(throwingMethod)) throw new IllegalStateException("thrown on purpose by " + method);
    }

    public static void showLeaderboard() { record("showLeaderboard"); }

    public static void updateHighScore(int mode, int score) { record("updateHighScore", mode, score); }

    public static void trackEvent(String eventName, String parameters) {
        record("trackEvent", eventName, parameters);
    }

    public static void rateApp() { record("rateApp"); }

    public static void shareApp() { record("shareApp"); }

    public static void showBannerAd() { record("showBannerAd"); }

    public static void hideBannerAd() { record("hideBannerAd"); }

    public static boolean isAdAvailable(int adKind) {
        record("isAdAvailable", adKind);
        return adAvailable;
    }

    public static void loadInterstitialAd() { record("loadInterstitialAd"); }

    public static void showInterstitialAd() { record("showInterstitialAd"); }

    public static void showRewardedVideo() { record("showRewardedVideo"); }

    public static void handleGameExit() {
        record("handleGameExit");
        if (exitOnRequest) handleFinishGame();
    }

    public static void startGame(int mode) {
        record("startGame", mode);
        Long seed = tickets.remove(mode);
        if (seed != null) handleTicketSeed(mode, seed);
    }

    public static void gameRecordFinished(String record) { record("gameRecordFinished", record); }

    public static void requestDailyGame() { record("requestDailyGame"); }

    /** The JNI backend opens web addresses through here. */
    public static void openUrl(String url) { record("openUrl", url); }
}
