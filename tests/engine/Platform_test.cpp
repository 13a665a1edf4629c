/*
 * Checks how Platform handles static method calls, URLs and log messages. A call is first checked
 * against its JNI signature, then shown to the observer, then given to the installed backend,
 * which either records it or runs a handler. Refused and unanswered requests show up as log lines,
 * which the fixture collects through a log sink. Platform's backend, observers and sink are global
 * state, so the fixture resets them around each test. Installing a backend hands over its
 * ownership and ends the life of the previous one.
 */
#include "engine/Log.h"
#include "engine/Platform.h"

#include <gtest/gtest.h>

using engine::NativePlatformBackend;
using engine::Platform;
using engine::PlatformArg;
using engine::PlatformCall;
using engine::RecordingPlatformBackend;

namespace {

constexpr const char* kHelper = "games/corvalune/tallowbrine/JNIHelper";

// Arguments match only if they hold the same type as well as the same value, so the int 1 differs
// from the text "1".
bool sameCall(const PlatformCall& a, const PlatformCall& b) {
    return a.classPath == b.classPath && a.method == b.method && a.signature == b.signature && a.args == b.args;
}

class PlatformTest : public ::testing::Test {
protected:
    // The reset comes first so that no backend or observer from an earlier test is still in place.
    void SetUp() override {
        Platform::reset();
        engine::setLogSink([this](engine::LogLevel, const std::string& module, const std::string& message) {
            logged.push_back("[" + module + "] " + message);
        });
    }
    // The sink captures this fixture, so it has to be taken out before the fixture is destroyed,
    // or later log lines would be written to a dead vector.
    void TearDown() override {
        engine::setLogSink(nullptr);
        Platform::reset();
    }
    // The raw pointer is taken before the move, which empties the unique_ptr. Platform owns the
    // backend from then on, so the pointer is good only until the next setBackend or reset.
    RecordingPlatformBackend* installRecorder() {
        auto backend = std::make_unique<RecordingPlatformBackend>();
        RecordingPlatformBackend* raw = backend.get();
        Platform::setBackend(std::move(backend));
        return raw;
    }
    // Ownership works as in installRecorder: the returned pointer must not be used once another
    // backend is installed.
    NativePlatformBackend* installNative() {
        auto backend = std::make_unique<NativePlatformBackend>();
        NativePlatformBackend* raw = backend.get();
        Platform::setBackend(std::move(backend));
        return raw;
    }
    std::vector<std::string> logged;
};

TEST_F(PlatformTest, TheRecorderKeepsEveryCallWithItsArguments) {
    RecordingPlatformBackend* recorder = installRecorder();
    // Each signature agrees with its arguments, since a mismatch would be refused before reaching
    // the recorder. The values include an empty text, a non-ASCII text, a negative number and the
    // largest 32-bit int.
    const std::vector<PlatformCall> calls = {
        {kHelper, "showLeaderboard", "()V", {}},
        {kHelper, "updateHighScore", "(II)V", {2, 1450}},
        {kHelper, "trackEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
         {std::string("rate_app"), std::string(R"({"triggered_by":"home_scene"})")}},
        {kHelper, "trackEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {std::string("share_app"), std::string()}},
        {"other/Class", "mixed", "(ILjava/lang/String;I)V", {-1, std::string("ü"), INT32_MAX}},
    };
    for (const PlatformCall& c : calls) Platform::callStaticVoidMethod(c.classPath, c.method, c.signature, c.args);
    // The sizes must agree before the loop indexes both lists, so a mismatch ends the test here.
    ASSERT_EQ(recorder->calls.size(), calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_TRUE(sameCall(recorder->calls[i], calls[i])) << i;
    EXPECT_TRUE(logged.empty());
}

TEST_F(PlatformTest, TheRecordersBoolAnswersComeFromItsTable) {
    RecordingPlatformBackend* recorder = installRecorder();
    EXPECT_FALSE(Platform::callStaticBoolMethod(kHelper, "isAdAvailable", "(I)Z", {1})) << "default false";
    // Answers are looked up by method name alone, without class or arguments, and a name not in
    // the table gives false.
    recorder->boolResults["isAdAvailable"] = true;
    EXPECT_TRUE(Platform::callStaticBoolMethod(kHelper, "isAdAvailable", "(I)Z", {1}));
    recorder->boolResults["isAdAvailable"] = false;
    EXPECT_FALSE(Platform::callStaticBoolMethod(kHelper, "isAdAvailable", "(I)Z", {1}));
    // All three calls are recorded, including those answered with false.
    ASSERT_EQ(recorder->calls.size(), 3u);
    EXPECT_TRUE(sameCall(recorder->calls[1], {kHelper, "isAdAvailable", "(I)Z", {1}}));
}

TEST_F(PlatformTest, TheNativeBackendRunsItsHandlersAndRefusesUnknownMethods) {
    NativePlatformBackend* native = installNative();
    std::vector<PlatformCall> handled;
    // Reading the argument as an int can't fail here, because a call with the signature (I)Z
    // arrives only if it carries exactly one int. Answering by value shows that the result comes
    // from the handler: 1 gives true and 2 gives false.
    native->setHandler("isAdAvailable", [&](const PlatformCall& call) {
        handled.push_back(call);
        return std::get<int>(call.args.at(0)) == 1;
    });
    EXPECT_TRUE(Platform::callStaticBoolMethod(kHelper, "isAdAvailable", "(I)Z", {1}));
    EXPECT_FALSE(Platform::callStaticBoolMethod(kHelper, "isAdAvailable", "(I)Z", {2}));
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_TRUE(logged.empty());

    // A method without a handler answers false and is logged, and a void call is logged in the
    // same way. The message joins class path, method and signature.
    EXPECT_FALSE(Platform::callStaticBoolMethod(kHelper, "isVideoReady", "()Z"));
    Platform::callStaticVoidMethod(kHelper, "shareApp", "()V");
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "[platform] no handler for games/corvalune/tallowbrine/JNIHelper.isVideoReady()Z",
                          "[platform] no handler for games/corvalune/tallowbrine/JNIHelper.shareApp()V"}));
}

TEST_F(PlatformTest, UrlsReachTheBackendAndTheObserver) {
    std::vector<std::string> observed;
    // The observer belongs to Platform and not to a backend, so it stays in place when the
    // recorder is replaced further down.
    Platform::setUrlObserver([&](const std::string& url) { observed.push_back(url); });
    RecordingPlatformBackend* recorder = installRecorder();
    Platform::openUrl("https://example.org/support");
    EXPECT_EQ(recorder->urls, std::vector<std::string>{"https://example.org/support"});

    // This destroys the recorder, so its pointer is not used again below.
    NativePlatformBackend* native = installNative();
    Platform::openUrl("https://example.org/unhandled");
    EXPECT_EQ(logged.size(), 1u) << "a native backend without a url handler says so";
    std::vector<std::string> opened;
    native->setUrlHandler([&](const std::string& url) { opened.push_back(url); });
    Platform::openUrl("https://example.org/apps");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/apps"});

    logged.clear();
    // An empty URL is logged and goes no further, which is why the observer's list below has three
    // entries and not four.
    Platform::openUrl("");
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_EQ(observed, (std::vector<std::string>{"https://example.org/support", "https://example.org/unhandled",
                                                  "https://example.org/apps"}));
}

TEST_F(PlatformTest, ObserversSeeEveryWellFormedCall) {
    std::vector<PlatformCall> observed;
    Platform::setObserver([&](const PlatformCall& call) { observed.push_back(call); });
    Platform::callStaticVoidMethod(kHelper, "rateApp", "()V");  // no backend yet
    installRecorder();
    Platform::callStaticBoolMethod(kHelper, "isAdAvailable", "(I)Z", {1});
    // The empty class path makes this call malformed, and the check comes before the observer.
    // That leaves two observed calls out of three, the first of them seen even without a backend.
    Platform::callStaticVoidMethod("", "rateApp", "()V");
    ASSERT_EQ(observed.size(), 2u);
    EXPECT_EQ(observed[0].method, "rateApp");
    EXPECT_TRUE(sameCall(observed[1], {kHelper, "isAdAvailable", "(I)Z", {1}}));
}

// A JNI call whose signature disagrees with its arguments would read garbage in the VM.
TEST_F(PlatformTest, MalformedCallsLogOneLineAndNeverReachTheBackend) {
    RecordingPlatformBackend* recorder = installRecorder();
    // The table would answer true, so a false result below can come only from the refusal and not
    // from the recorder's default.
    recorder->boolResults["isAdAvailable"] = true;
    struct Case {
        const char* name;
        std::string classPath, method, signature;
        std::vector<PlatformArg> args;
        bool boolCall;
    };
    // The cases cover empty names, the wrong number or type of arguments, an unsupported parameter
    // type and a broken signature. The return type must fit the kind of call as well: Z for a bool
    // call and V for a void one.
    const Case cases[] = {
        {"empty class", "", "showLeaderboard", "()V", {}, false},
        {"empty method", kHelper, "", "()V", {}, false},
        {"empty signature", kHelper, "showLeaderboard", "", {}, false},
        {"missing argument", kHelper, "updateHighScore", "(II)V", {1}, false},
        {"extra argument", kHelper, "showLeaderboard", "()V", {1}, false},
        {"text for an int", kHelper, "isAdAvailable", "(I)Z", {std::string("1")}, true},
        {"int for a text", kHelper, "trackEvent", "(Ljava/lang/String;)V", {7}, false},
        {"bool call of a void method", kHelper, "isAdAvailable", "(I)V", {1}, true},
        {"void call of a bool method", kHelper, "isAdAvailable", "(I)Z", {1}, false},
        {"unsupported parameter type", kHelper, "setVolume", "(F)V", {1}, false},
        {"no closing parenthesis", kHelper, "isAdAvailable", "(IZ", {1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log for each case makes sure that every one writes its own single line.
        logged.clear();
        if (c.boolCall) {
            EXPECT_FALSE(Platform::callStaticBoolMethod(c.classPath, c.method, c.signature, c.args));
        } else {
            Platform::callStaticVoidMethod(c.classPath, c.method, c.signature, c.args);
        }
        EXPECT_EQ(logged.size(), 1u);
    }
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(PlatformTest, WithoutABackendEachMethodIsReportedOnce) {
    for (int i = 0; i < 3; ++i) Platform::callStaticVoidMethod(kHelper, "showBannerAd", "()V");
    EXPECT_FALSE(Platform::callStaticBoolMethod(kHelper, "isAdAvailable", "(I)Z", {1}));
    EXPECT_FALSE(Platform::callStaticBoolMethod(kHelper, "isAdAvailable", "(I)Z", {1}));
    Platform::openUrl("https://example.org");
    // Six requests give three lines: one for the three showBannerAd calls, one for the two
    // isAdAvailable calls and one for openUrl. They stand in the order of first use.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NE(logged[0].find("showBannerAd"), std::string::npos);
    EXPECT_NE(logged[1].find("isAdAvailable"), std::string::npos);
    EXPECT_NE(logged[2].find("openUrl"), std::string::npos);
}

TEST_F(PlatformTest, AHandlerMayReplaceTheBackendThatIsRunningIt) {
    NativePlatformBackend* native = installNative();
    int calls = 0;
    // The handler replaces the backend that owns it while it is still running. It counts the call
    // first and touches no capture after the swap, when its own storage may be gone.
    native->setHandler("handleGameExit", [&calls](const PlatformCall&) {
        ++calls;
        Platform::setBackend(std::make_unique<RecordingPlatformBackend>());
        return true;
    });
    // Here a handler overwrites its own table entry. The running call still returns its own true,
    // and the replacement answers false from the next call on.
    native->setHandler("replaceSelf", [native](const PlatformCall&) {
        native->setHandler("replaceSelf", [](const PlatformCall&) { return false; });
        return true;
    });
    EXPECT_TRUE(Platform::callStaticBoolMethod(kHelper, "replaceSelf", "()Z"));
    EXPECT_FALSE(Platform::callStaticBoolMethod(kHelper, "replaceSelf", "()Z"));
    // After this call the native backend has been replaced, so the native pointer must not be used
    // any more.
    Platform::callStaticVoidMethod(kHelper, "handleGameExit", "()V");
    EXPECT_EQ(calls, 1);
    // The cast shows that the swap took effect. The next call then lands in the recorder, and the
    // handler's count stays at 1.
    auto* recorder = dynamic_cast<RecordingPlatformBackend*>(Platform::getBackend());
    ASSERT_NE(recorder, nullptr);
    Platform::callStaticVoidMethod(kHelper, "handleGameExit", "()V");
    EXPECT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(calls, 1);
}

TEST_F(PlatformTest, TheLogGoesToTheEngineLogUnderItsTag) {
    Platform::log("tallowbrine", "started");
    // An empty tag falls back to "platform", the same module name that Platform's own messages
    // carry.
    Platform::log("", "untagged");
    EXPECT_EQ(logged, (std::vector<std::string>{"[tallowbrine] started", "[platform] untagged"}));
}

}  // namespace
