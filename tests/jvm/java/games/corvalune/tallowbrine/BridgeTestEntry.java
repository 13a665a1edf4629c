package games.corvalune.tallowbrine;

/** The test's way into the game: natives of libtallowbrine_jvmtest.so. */
final class BridgeTestEntry {
    private BridgeTestEntry() {}

    /** Headless director, an empty scene and the app state store in dataDir; true when a platform backend is in. */
    static native boolean startHeadless(String dataDir);

    /** Calls a PC… function by name; texts are UTF-8 bytes (null: empty). Answers PCIsAdAvailable's result. */
    static native boolean callBridge(String function, byte[] first, byte[] second, int a, int b);

    /** As callBridge, on a fresh native thread the VM has never seen. */
    static native boolean callBridgeOnNewThread(String function, byte[] first, byte[] second, int a, int b);

    /** callBridge, `times` times within one native call. */
    static native void repeatBridge(String function, byte[] first, byte[] second, int a, int b, int times);

    /** A platform call without arguments straight through the engine (a signature ending in Z answers). */
    static native boolean callDirect(String classPath, String method, String signature);

    static native void setTutorialCompleted();

    static native int coins();

    static native boolean storedBool(String key);

    /** How often that game notification was broadcast. */
    static native int notifications(String name);

    static native int interstitialSeconds();

    static native void stepFrames(int frames);

    static native long frames();

    static native boolean isEnded();

    /** A game scene of that mode replaces the running scene; two frames run. */
    static native void startGameScene(int mode);

    /** An empty scene replaces the running one (a game scene finishes its record); two frames run. */
    static native void leaveScene();

    static native boolean inGameScene();

    /** "support" or "developer": the address the bridge opens. */
    static native String url(String which);

    /** Log lines since the last call, UTF-8. */
    static native byte[] takeLog();

    static native void shutdown();
}
