// Native side of the JVM test shell: starts the headless engine inside the JVM and drives the
// game's bridge, so the Java test sees every platform call arrive through the real JNI backend.
// Built into libtallowbrine_jvmtest.so, which links libtallowbrine.so, so both share one engine.
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessLoop.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "game/platform/PlatformBridge.h"
#include "game/play/GameScene.h"
#include "game/progress/GameManager.h"

namespace {

// One argument shape for the whole table, so Java needs a single entry point. An entry reads the
// fields its function takes and ignores the rest: PCUpdateHighScore uses a and b, PCTrackEvent the
// two texts.
struct BridgeArgs {
    std::string first;
    std::string second;
    int a = 0;
    int b = 0;
};

using BridgeFunction = std::function<bool(const BridgeArgs&)>;

// Most bridge functions answer nothing; the table's functions all answer a bool.
template <typename Call>
BridgeFunction noAnswer(Call call) {
    // The call is captured by value because the wrapper outlives this function. Its false stands
    // for "no answer", which the Java side cannot tell from a real false, so only
    // PCIsAdAvailable's result means something.
    return [call](const BridgeArgs& args) {
        call(args);
        return false;
    };
}

const std::map<std::string, BridgeFunction>& bridgeFunctions() {
    using Args = const BridgeArgs&;
    // Built on the first call and not changed afterwards, so pointers to its entries stay valid.
    // The keys are the names Java passes; a bridge function missing here is reported as an illegal
    // argument.
    static const std::map<std::string, BridgeFunction> table = {
        {"PCShowLeaderboard", noAnswer([](Args) { PCShowLeaderboard(); })},
        {"PCUpdateHighScore", noAnswer([](Args x) { PCUpdateHighScore(x.a, x.b); })},
        {"PCTrackEvent", noAnswer([](Args x) { PCTrackEvent(x.first, x.second); })},
        {"PCContactSupport", noAnswer([](Args) { PCContactSupport(); })},
        {"PCRateApp", noAnswer([](Args x) { PCRateApp(x.first); })},
        {"PCShare", noAnswer([](Args) { PCShare(); })},
        {"PCMoreApps", noAnswer([](Args) { PCMoreApps(); })},
        {"PCShowBannerAd", noAnswer([](Args) { PCShowBannerAd(); })},
        {"PCHideBannerAd", noAnswer([](Args) { PCHideBannerAd(); })},
        {"PCIsAdAvailable", [](Args x) { return PCIsAdAvailable(x.a); }},
        {"PCLoadFullscreenAd", noAnswer([](Args) { PCLoadFullscreenAd(); })},
        {"PCShowFullscreenAd", noAnswer([](Args) { PCShowFullscreenAd(); })},
        {"PCWatchVideoAd", noAnswer([](Args) { PCWatchVideoAd(); })},
        {"PCHandleGameExit", noAnswer([](Args) { PCHandleGameExit(); })},
        {"PCStartGame", noAnswer([](Args x) { PCStartGame(x.a); })},
        {"PCGameRecordFinished", noAnswer([](Args x) { PCGameRecordFinished(x.first); })},
        {"PCRequestDailyGame", noAnswer([](Args) { PCRequestDailyGame(); })},
    };
    return table;
}

// What lives from startHeadless to shutdown. The log sink and the notification listener both reach
// it through gSession without checking for null, so it must exist before they are installed and
// outlast them.
struct Session {
    engine::HeadlessLoop loop;
    // Guards logText and nothing else.
    std::mutex logMutex;  // a thread of our own logs too
    std::string logText;
    // How often each notification name was dispatched since the start. It has no lock, so events
    // must be dispatched on the thread that reads the counts.
    std::map<std::string, int> notifications;
};

// Null before startHeadless and after shutdown; requireSession() turns that state into a Java
// exception.
Session* gSession = nullptr;

// A null string gives an empty one. The characters belong to the VM, so they are copied before
// being released.
std::string toUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    // Names and paths only; modified UTF-8 equals UTF-8 for them.
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // The VM could not provide the characters and has left an exception pending.
    if (!chars) return {};
    std::string result = chars;
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

// Byte arrays carry texts exactly: a Java string would arrive here as modified UTF-8.
std::string toBytes(JNIEnv* env, jbyteArray bytes) {
    if (!bytes) return {};
    // Sized by the array's length instead of a terminator, so zero bytes inside the text survive.
    // The region call copies straight into the string, which leaves nothing to release.
    std::string result(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(result.size()),
                            reinterpret_cast<jbyte*>(result.data()));
    return result;
}

// Only marks the exception as pending: the native code runs on, so callers must return soon
// without further work. If the class is not found, FindClass has left its own exception instead.
void throwJava(JNIEnv* env, const char* className, const std::string& message) {
    if (jclass cls = env->FindClass(className)) env->ThrowNew(cls, message.c_str());
}

bool requireSession(JNIEnv* env) {
    if (gSession) return true;
    throwJava(env, "java/lang/IllegalStateException", "startHeadless was not called");
    return false;
}

// The pointer refers into the static table, so the caller may keep it but does not own it. On null
// a Java exception is already pending.
const BridgeFunction* findBridgeFunction(JNIEnv* env, const std::string& name) {
    const auto& table = bridgeFunctions();
    const auto it = table.find(name);
    if (it != table.end()) return &it->second;
    throwJava(env, "java/lang/IllegalArgumentException", "no bridge function " + name);
    return nullptr;
}

}  // namespace

extern "C" {

// Defined here so the VM does not find libtallowbrine.so's hook through our dependency and run
// it a second time.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    // Just names the JNI version needed; the VM refuses to load a library that answers a version
    // it does not support.
    return JNI_VERSION_1_6;
}

JNIEXPORT jboolean JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_startHeadless(JNIEnv* env, jclass,
                                                                                          jstring dataDir) {
    // Refused while a session lives, because a second one would replace the pointer that the sink
    // and the listener use.
    if (gSession) {
        throwJava(env, "java/lang/IllegalStateException", "startHeadless called twice");
        return JNI_FALSE;
    }
    // Made before the sink is set, since the sink dereferences gSession and the very next engine
    // call may log.
    gSession = new Session();
    engine::setLogSink([](engine::LogLevel, const std::string& module, const std::string& message) {
        const std::string line = "[" + module + "] " + message;
        std::fprintf(stderr, "%s\n", line.c_str());
        // Taken only for the append; building the line and writing to stderr need no lock.
        std::lock_guard<std::mutex> lock(gSession->logMutex);
        gSession->logText += line + "\n";
    });

    std::string dir = toUtf8(env, dataDir);
    // "/tmp/run" becomes "/tmp/run/", while an empty path stays empty and does not turn into the
    // root directory.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // The writable path and the silent audio are in place before the director and the game manager
    // are created, so nothing they set off can use other files or a sound device first.
    engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::AudioEngine::setBackend(engine::createSilentAudioBackend());

    engine::Director* director = engine::Director::getInstance();
    engine::RenderView* view = engine::RenderView::create("tallowbrine", {720, 1280});
    // With the width fixed, 800 design units span 720 pixels, a scale of 0.9, so the visible
    // height is about 1280 / 0.9 = 1422 units and not the 1280 given here.
    view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FixedWidth);
    director->setOpenGLView(view);
    director->setAnimationInterval(engine::HeadlessLoop::kFrameTime);
    // The Java test looks at calls and state, not pictures, so frames advance without being drawn.
    director->setRasterizeEveryFrame(false);
    director->runWithScene(engine::Scene::create());
    // Registered before the game manager is created, so notifications sent during its creation are
    // counted as well. A name seen for the first time starts from zero.
    director->getEventDispatcher()->addCustomEventListener(
        GameManager::kCustomEventName,
        [](engine::EventCustom* event) { ++gSession->notifications[event->getData()]; });
    // Called for its side effect: the manager is created now and not in the middle of a later
    // call.
    GameManager::getInstance();
    gSession->loop.stepFrame();
    // The JVM ran libtallowbrine.so's load hook, which must have installed the backend.
    return engine::Platform::getBackend() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_callBridge(
    JNIEnv* env, jclass, jstring function, jbyteArray first, jbyteArray second, jint a, jint b) {
    // With no session or an unknown name the JNI_FALSE returned does not matter: Java sees the
    // pending exception instead.
    if (!requireSession(env)) return JNI_FALSE;
    const BridgeFunction* call = findBridgeFunction(env, toUtf8(env, function));
    if (!call) return JNI_FALSE;
    // Runs on the calling Java thread, which the VM already knows; callBridgeOnNewThread covers
    // the other case.
    return (*call)({toBytes(env, first), toBytes(env, second), a, b}) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_callBridgeOnNewThread(
    JNIEnv* env, jclass, jstring function, jbyteArray first, jbyteArray second, jint a, jint b) {
    if (!requireSession(env)) return JNI_FALSE;
    const BridgeFunction* call = findBridgeFunction(env, toUtf8(env, function));
    if (!call) return JNI_FALSE;
    // Converted before the thread starts: env and the array references are valid only on the
    // thread that received them.
    const BridgeArgs args{toBytes(env, first), toBytes(env, second), a, b};
    bool answer = false;
    // A thread the VM has never seen: the backend must attach it, and detach it as it ends.
    std::thread thread([&] { answer = (*call)(args); });
    // The join makes it correct to read answer without a lock and keeps args alive for as long as
    // the thread uses them.
    thread.join();
    return answer ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_repeatBridge(
    JNIEnv* env, jclass, jstring function, jbyteArray first, jbyteArray second, jint a, jint b, jint times) {
    if (!requireSession(env)) return;
    const BridgeFunction* call = findBridgeFunction(env, toUtf8(env, function));
    if (!call) return;
    // Converted once outside the loop, so the repeats exercise the bridge call and not this
    // conversion. Zero or negative times make no call.
    const BridgeArgs args{toBytes(env, first), toBytes(env, second), a, b};
    for (jint i = 0; i < times; ++i) (*call)(args);
}

JNIEXPORT jboolean JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_callDirect(JNIEnv* env, jclass,
                                                                                       jstring classPath,
                                                                                       jstring method,
                                                                                       jstring signature) {
    if (!requireSession(env)) return JNI_FALSE;
    const std::string sig = toUtf8(env, signature);
    // The last character of a JNI signature is its return type when that is primitive or void:
    // "()Z" takes the bool route, "()V" the void one. The check for empty is needed because back()
    // on an empty string is undefined.
    if (!sig.empty() && sig.back() == 'Z')
        return engine::Platform::callStaticBoolMethod(toUtf8(env, classPath), toUtf8(env, method), sig)
                   ? JNI_TRUE
                   : JNI_FALSE;
    engine::Platform::callStaticVoidMethod(toUtf8(env, classPath), toUtf8(env, method), sig);
    return JNI_FALSE;
}

JNIEXPORT void JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_setTutorialCompleted(JNIEnv* env,
                                                                                             jclass) {
    if (requireSession(env)) GameManager::getInstance()->setTutorialCompleted();
}

JNIEXPORT jint JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_coins(JNIEnv* env, jclass) {
    // A zero without a session comes with a pending exception, so Java does not mistake it for an
    // empty purse.
    return requireSession(env) ? GameManager::getInstance()->getCoins() : 0;
}

JNIEXPORT jboolean JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_storedBool(JNIEnv* env, jclass,
                                                                                       jstring key) {
    if (!requireSession(env)) return JNI_FALSE;
    // A key that was not stored reads as false, the same as one stored as false.
    return engine::KeyValueStore::getInstance()->getBoolForKey(toUtf8(env, key), false) ? JNI_TRUE
                                                                                        : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_notifications(JNIEnv* env, jclass,
                                                                                      jstring name) {
    if (!requireSession(env)) return 0;
    // Looked up with find() because operator[] would add an entry for each name asked about. The
    // count runs from the start of the session and is not reset by reading.
    const auto it = gSession->notifications.find(toUtf8(env, name));
    return it == gSession->notifications.end() ? 0 : it->second;
}

JNIEXPORT jint JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_interstitialSeconds(JNIEnv* env,
                                                                                            jclass) {
    return requireSession(env) ? GameManager::getInstance()->getInterstitialSeconds() : 0;
}

JNIEXPORT void JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_stepFrames(JNIEnv* env, jclass,
                                                                                   jint frames) {
    // Frames advance only when Java asks for them, so the test decides exactly how much game time
    // passes between two checks.
    if (requireSession(env)) gSession->loop.runFrames(frames);
}

JNIEXPORT jlong JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_frames(JNIEnv* env, jclass) {
    return requireSession(env) ? static_cast<jlong>(engine::Director::getInstance()->getTotalFrames()) : 0;
}

JNIEXPORT jboolean JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_isEnded(JNIEnv* env, jclass) {
    // && binds tighter than ?:, so the two conditions together choose the answer and the director
    // is not touched without a session.
    return requireSession(env) && engine::Director::getInstance()->isEnded() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_url(JNIEnv* env, jclass,
                                                                               jstring which) {
    // Works without a session. A null or unknown name gives an empty string, not an exception.
    const std::string name = toUtf8(env, which);
    const std::string url = name == "support"     ? supportPageUrl()
                            : name == "developer" ? developerPageUrl()
                                                  : "";
    return env->NewStringUTF(url.c_str());
}

JNIEXPORT void JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_startGameScene(JNIEnv* env, jclass,
                                                                                       jint mode) {
    if (!requireSession(env)) return;
    // A game scene needs the atlas, which the other checks do without.
    static const bool atlasLoaded = [] {
        // An unset or empty variable leaves the engine's own assets root in place.
        if (const char* assets = std::getenv("TALLOWBRINE_ASSETS"); assets && *assets)
            engine::FileUtils::getInstance()->setAssetsRoot(assets);
        return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pListFiles/game-assets-1.plist");
    }();
    // The static keeps the first outcome, so a failed load is not tried again: the variable must
    // be set before the first call.
    if (!atlasLoaded) {
        throwJava(env, "java/lang/IllegalStateException", "the atlas does not load; is TALLOWBRINE_ASSETS set?");
        return;
    }
    GameManager::getInstance()->loadScene(GameScene::createScene(mode), false);
    // The new scene is taken up by the loop, not at once; after these frames inGameScene can
    // answer for it.
    gSession->loop.runFrames(2);
}

// The running scene replaced by an empty one: a game scene leaves and finishes its record.
JNIEXPORT void JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_leaveScene(JNIEnv* env, jclass) {
    if (!requireSession(env)) return;
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    // Frames are needed here too, so the old scene has left by the time Java looks for its record.
    gSession->loop.runFrames(2);
}

JNIEXPORT jboolean JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_inGameScene(JNIEnv* env, jclass) {
    if (!requireSession(env)) return JNI_FALSE;
    // The cast gives null for another kind of scene and for no running scene, so both answer
    // false.
    return dynamic_cast<GameScene*>(engine::Director::getInstance()->getRunningScene()) ? JNI_TRUE : JNI_FALSE;
}

// Log lines since the last call, as UTF-8 bytes, one line each (none before the start).
JNIEXPORT jbyteArray JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_takeLog(JNIEnv* env, jclass) {
    std::string text;
    if (gSession) {
        std::lock_guard<std::mutex> lock(gSession->logMutex);
        // The swap takes the text and empties the store in one step under the lock, so a line
        // logged meanwhile by another thread is neither lost nor handed out twice. The JNI calls
        // follow after the lock is released.
        text.swap(gSession->logText);
    }
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(text.size()));
    // Null means the VM had no memory for the array; its exception is pending and null goes back.
    // With nothing logged the array has length zero.
    if (bytes)
        env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()),
                                reinterpret_cast<const jbyte*>(text.data()));
    return bytes;
}

// Everything torn down before the VM exits, in the order the engine's own reset uses.
JNIEXPORT void JNICALL Java_games_corvalune_tallowbrine_BridgeTestEntry_shutdown(JNIEnv*, jclass) {
    // Calling it twice, or without a start, does nothing.
    if (!gSession) return;
    engine::TextureCache::reset();
    engine::Director::reset();
    GameManager::destroyInstance();
    engine::KeyValueStore::destroyInstance();
    engine::AudioEngine::reset();
    // Removed after the resets, so lines logged during them still have a session to land in, and
    // before the delete, so none can reach a freed one.
    engine::setLogSink(nullptr);
    delete gSession;
    // From here the entry points that need a session throw again, and startHeadless accepts a new
    // start.
    gSession = nullptr;
}

}  // extern "C"
