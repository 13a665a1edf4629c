#include "JniPlatformBackend.h"

#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "Utf16.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6;

std::string describe(const PlatformCall& call) {
    return call.classPath + "." + call.method + call.signature;
}

// Class, method and signature names go to FindClass and GetStaticMethodID as modified UTF-8;
// ours are plain ASCII, and anything else (a NUL would silently cut the name) is refused.
bool isPlainName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// The VM reads the arguments by the signature, so a mismatch would be undefined behaviour there.
// The facility checks this already; the backend can also be reached directly, so it checks again.
bool argumentsMatch(std::string_view sig, const std::vector<PlatformArg>& args, char returnType) {
    constexpr std::string_view kString = "Ljava/lang/String;";
    if (sig.empty() || sig.front() != '(') return false;
    sig.remove_prefix(1);
    for (const PlatformArg& arg : args) {
        const std::string_view expected = std::holds_alternative<int>(arg) ? "I" : kString;
        if (sig.substr(0, expected.size()) != expected) return false;
        sig.remove_prefix(expected.size());
    }
    return sig.size() == 2 && sig[0] == ')' && sig[1] == returnType;
}

// Detaches, when its thread ends, a thread this backend attached: a thread that exits while
// attached leaks its Java peer and can keep the VM from shutting down.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread tAttachedThread;

JNIEnv* envForThisThread(JavaVM* vm) {
    JNIEnv* env = nullptr;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (status == JNI_OK) return env;
    if (status != JNI_EDETACHED) {
        logError("jni", format("GetEnv failed (%d); platform call not made", static_cast<int>(status)));
        return nullptr;
    }
    JavaVMAttachArgs args{kJniVersion, const_cast<char*>("tallowbrine-native"), nullptr};
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK || !env) {
        logError("jni", "cannot attach this thread to the Java VM; platform call not made");
        return nullptr;
    }
    tAttachedThread.vm = vm;
    return env;
}

std::string throwableText(JNIEnv* env, jthrowable thrown) {
    const std::string fallback = "an exception";
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString =
        objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
    auto text = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return fallback;
    }
    if (!text) return fallback;
    // Modified UTF-8 is good enough for a log line.
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return fallback;
    }
    std::string result = chars;
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

// Clears the pending exception, if any, and says what it was.
std::optional<std::string> takeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return std::nullopt;
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    return thrown ? throwableText(env, thrown) : "an exception";
}

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    const std::u16string utf16 = utf8ToUtf16(utf8);
    if (utf16.size() > static_cast<size_t>(INT_MAX)) return nullptr;
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

// Every local reference made during a call (class, strings, exceptions) goes with the frame:
// an attached native thread never returns to Java, so nothing else would free them.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, jint capacity) : env_(env), pushed_(env->PushLocalFrame(capacity) == JNI_OK) {
        if (!pushed_) env_->ExceptionClear();
    }
    ~LocalFrame() {
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool pushed() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_;
};

}  // namespace

JniPlatformBackend::JniPlatformBackend(JavaVM* vm, std::string urlClassPath)
    : vm_(vm), urlClassPath_(std::move(urlClassPath)) {}

void JniPlatformBackend::callStaticVoid(const PlatformCall& call) {
    invoke(call, Result::Void);
}

bool JniPlatformBackend::callStaticBool(const PlatformCall& call) {
    return invoke(call, Result::Bool);
}

void JniPlatformBackend::openUrl(const std::string& url) {
    invoke({urlClassPath_, "openUrl", "(Ljava/lang/String;)V", {url}}, Result::Void);
}

void JniPlatformBackend::reportMissing(const std::string& what) {
    {
        std::lock_guard<std::mutex> lock(reportedMutex_);
        if (!reportedMissing_.insert(what).second) return;
    }
    logError("jni", what);
}

bool JniPlatformBackend::invoke(const PlatformCall& call, Result result) {
    if (!vm_) {
        logError("jni", "no Java VM; " + describe(call) + " not called");
        return false;
    }
    if (!isPlainName(call.classPath) || !isPlainName(call.method) || !isPlainName(call.signature)) {
        logError("jni",
                 "class, method or signature is not a plain ASCII name; '" + describe(call) + "' not called");
        return false;
    }
    if (!argumentsMatch(call.signature, call.args, result == Result::Void ? 'V' : 'Z')) {
        logError("jni", describe(call) + " does not match its arguments and result; not called");
        return false;
    }
    JNIEnv* env = envForThisThread(vm_);
    if (!env) return false;
    // Calling into the VM with someone else's exception pending is undefined; theirs stays.
    if (env->ExceptionCheck()) {
        logError("jni", "a Java exception is pending; " + describe(call) + " not called");
        return false;
    }
    LocalFrame frame(env, static_cast<jint>(call.args.size()) + 8);
    if (!frame.pushed()) {
        logError("jni", "no room for local references; " + describe(call) + " not called");
        return false;
    }
    return invokeWithEnv(env, call, result);
}

bool JniPlatformBackend::invokeWithEnv(JNIEnv* env, const PlatformCall& call, Result result) {
    jclass cls = env->FindClass(call.classPath.c_str());
    if (!cls) {
        takeException(env);
        reportMissing("class " + call.classPath + " not found; " + call.method + call.signature +
                      " does nothing");
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, call.method.c_str(), call.signature.c_str());
    if (!method) {
        takeException(env);
        reportMissing("no static method " + describe(call) + "; the call does nothing");
        return false;
    }

    std::vector<jvalue> args(call.args.size());
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (const int* number = std::get_if<int>(&call.args[i])) {
            args[i].i = static_cast<jint>(*number);
            continue;
        }
        jstring text = newJavaString(env, std::get<std::string>(call.args[i]));
        if (!text) {
            takeException(env);
            logError("jni", "cannot make Java string argument " + std::to_string(i + 1) + " of " +
                                describe(call) + "; not called");
            return false;
        }
        args[i].l = text;
    }

    bool answer = false;
    if (result == Result::Bool)
        answer = env->CallStaticBooleanMethodA(cls, method, args.data()) != JNI_FALSE;
    else
        env->CallStaticVoidMethodA(cls, method, args.data());
    if (const auto thrown = takeException(env)) {
        logError("jni", describe(call) + " threw " + *thrown);
        return false;
    }
    return answer;
}

}  // namespace engine

namespace engine {

std::unique_ptr<PlatformBackend> createJniPlatformBackend(JavaVM* vm, std::string urlClassPath) {
    if (!vm) return nullptr;
    return std::make_unique<JniPlatformBackend>(vm, std::move(urlClassPath));
}

}  // namespace engine
