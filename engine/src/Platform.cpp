/*
 * Passes static method calls and URL requests from the engine to a replaceable backend. A method
 * call is first checked against its JNI-style signature, then goes to the backend, then to the
 * observer; a refused call reaches neither. Without a backend the observer is still told, and the
 * lack is logged once per method name. Backend, observers and clock live in one shared state,
 * which reset() returns to its initial values.
 */
#include "engine/Platform.h"

#include "engine/Log.h"

#include <chrono>
#include <set>
#include <string_view>

namespace engine {
namespace {

struct PlatformState {
    // Shared so a handler that installs a new backend mid-call does not destroy the one running it.
    std::shared_ptr<PlatformBackend> backend;
    std::function<void(const PlatformCall&)> observer;
    std::function<void(const std::string&)> urlObserver;
    // When empty, the system clock is used.
    std::function<int64_t()> clock;
    // Names already logged as lacking a backend, so a call repeated every frame does not flood the
    // log.
    std::set<std::string> reportedWithoutBackend;
};

PlatformState& state() {
    static PlatformState s;
    return s;
}

std::string describe(const PlatformCall& call) {
    return call.classPath + "." + call.method + call.signature;
}

enum class ReturnKind { Void, Bool };

// The JNI layer trusts the signature to read the arguments; a mismatch there is undefined
// behaviour in the VM, so it is refused here for every backend alike.
bool signatureMatches(std::string_view sig, const std::vector<PlatformArg>& args, ReturnKind kind) {
    // Consumes the signature from the front, one argument at a time. For an int and a string with
    // a bool result, "(ILjava/lang/String;)Z" loses "(", "I" and the string type, which leaves
    // ")Z".
    if (sig.empty() || sig.front() != '(') return false;
    sig.remove_prefix(1);
    for (const PlatformArg& arg : args) {
        if (std::holds_alternative<int>(arg)) {
            if (sig.empty() || sig.front() != 'I') return false;
            sig.remove_prefix(1);
        } else {
            constexpr std::string_view kString = "Ljava/lang/String;";
            // substr() shortens itself to what is left, so a signature that ends early simply
            // compares unequal.
            if (sig.substr(0, kString.size()) != kString) return false;
            sig.remove_prefix(kString.size());
        }
    }
    const std::string_view expectedTail = kind == ReturnKind::Void ? ")V" : ")Z";
    // Comparing the whole remainder refuses both a wrong return type and parameters that have no
    // argument.
    return sig == expectedTail;
}

bool validCall(const PlatformCall& call, ReturnKind kind) {
    if (call.classPath.empty() || call.method.empty()) {
        logError("platform", "call with an empty class or method name ignored: '" + describe(call) + "'");
        return false;
    }
    if (!signatureMatches(call.signature, call.args, kind)) {
        logError("platform", format("%s does not match its %zu argument(s) and %s result; not called",
                                    describe(call).c_str(), call.args.size(),
                                    kind == ReturnKind::Void ? "void" : "bool"));
        return false;
    }
    return true;
}

// The returned shared pointer keeps the backend alive for the length of the call, even if a
// handler installs another one meanwhile. It is null when none is installed.
std::shared_ptr<PlatformBackend> backendOrReport(const std::string& what) {
    PlatformState& s = state();
    // insert() reports true only for a name not yet in the set, so the message appears on the
    // first call alone.
    if (!s.backend && s.reportedWithoutBackend.insert(what).second)
        logError("platform", "no backend installed; " + what + " does nothing");
    return s.backend;
}

template <typename Callback, typename Value>
void notify(const Callback& observer, const Value& value) {
    // A copy, so an observer may replace itself while it runs.
    if (Callback copy = observer) copy(value);
}

}  // namespace

bool RecordingPlatformBackend::callStaticBool(const PlatformCall& call) {
    // Recorded before the result is looked up, so calls without a prepared result are kept too;
    // those return false.
    calls.push_back(call);
    const auto it = boolResults.find(call.method);
    return it != boolResults.end() && it->second;
}

// Void and bool calls share one handler table; here the result is dropped.
void NativePlatformBackend::callStaticVoid(const PlatformCall& call) { callStaticBool(call); }

bool NativePlatformBackend::callStaticBool(const PlatformCall& call) {
    // Handlers are found by method name alone: two classes with a method of the same name reach
    // the same handler.
    const auto it = handlers_.find(call.method);
    if (it == handlers_.end() || !it->second) {
        logError("platform", "no handler for " + describe(call));
        return false;
    }
    // A copy: the handler may replace its own table entry.
    const Handler handler = it->second;
    return handler(call);
}

void NativePlatformBackend::openUrl(const std::string& url) {
    if (!urlHandler_) {
        logError("platform", "no handler for openUrl; '" + url + "' not opened");
        return;
    }
    // Copied for the same reason as above: the handler may install another one while it runs.
    const auto handler = urlHandler_;
    handler(url);
}

// A null pointer removes the backend. Names already reported stay in the set, so they are not
// logged again until reset().
void Platform::setBackend(std::unique_ptr<PlatformBackend> backend) { state().backend = std::move(backend); }

// The pointer does not own the backend and must not be kept across setBackend() or reset().
PlatformBackend* Platform::getBackend() { return state().backend.get(); }

void Platform::setObserver(std::function<void(const PlatformCall&)> observer) {
    state().observer = std::move(observer);
}

void Platform::setUrlObserver(std::function<void(const std::string&)> observer) {
    state().urlObserver = std::move(observer);
}

// Also drops the test clock, both observers and the list of reported names, so a missing backend
// is logged afresh.
void Platform::reset() { state() = PlatformState{}; }

void Platform::callStaticVoidMethod(const std::string& classPath, const std::string& method,
                                    const std::string& signature, std::vector<PlatformArg> args) {
    const PlatformCall call{classPath, method, signature, std::move(args)};
    if (!validCall(call, ReturnKind::Void)) return;
    if (auto backend = backendOrReport(method)) backend->callStaticVoid(call);
    // The state is read again after the backend has run, so an observer installed by a handler
    // already hears of this call.
    notify(state().observer, call);
}

bool Platform::callStaticBoolMethod(const std::string& classPath, const std::string& method,
                                    const std::string& signature, std::vector<PlatformArg> args) {
    const PlatformCall call{classPath, method, signature, std::move(args)};
    if (!validCall(call, ReturnKind::Bool)) return false;
    // Stays false without a backend, so callers cannot tell that case from a method that returned
    // false.
    bool result = false;
    if (auto backend = backendOrReport(method)) result = backend->callStaticBool(call);
    notify(state().observer, call);
    return result;
}

void Platform::openUrl(const std::string& url) {
    if (url.empty()) {
        logError("platform", "openUrl with an empty address ignored");
        return;
    }
    // "openUrl" shares the set of reported names with the method calls.
    if (auto backend = backendOrReport("openUrl")) backend->openUrl(url);
    notify(state().urlObserver, url);
}

void Platform::log(const std::string& tag, const std::string& message) {
    engine::log(LogLevel::Info, tag.empty() ? "platform" : tag, message);
}

void Platform::setClockForTesting(std::function<int64_t()> clock) { state().clock = std::move(clock); }

int64_t Platform::currentTimeMillis() {
    if (state().clock) return state().clock();
    using namespace std::chrono;
    // Wall-clock time, which can jump when the system time is changed.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
