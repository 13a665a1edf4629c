#pragma once
// Static method calls on a named platform class (class path, method name, JNI signature; int and
// text arguments; void or bool result), web addresses, a log and the clock. A backend is
// installed at start: JNI (a JavaVM is present), native (a table of C++ handlers: the desktop)
// or the recorder that tests use.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using PlatformArg = std::variant<int, std::string>;

struct PlatformCall {
    std::string classPath;
    std::string method;
    std::string signature;
    std::vector<PlatformArg> args;
};

class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;
    virtual void callStaticVoid(const PlatformCall& call) = 0;
    virtual bool callStaticBool(const PlatformCall& call) = 0;
    virtual void openUrl(const std::string& url) = 0;
};

/// Remembers every call; bool results come from a table (default false).
class RecordingPlatformBackend : public PlatformBackend {
public:
    void callStaticVoid(const PlatformCall& call) override { calls.push_back(call); }
    bool callStaticBool(const PlatformCall& call) override;
    void openUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<PlatformCall> calls;
    std::vector<std::string> urls;
    /// method name → answer of a bool call.
    std::map<std::string, bool> boolResults;
};

/// A table of C++ handlers by method name; an unknown method logs one line and has no effect.
class NativePlatformBackend : public PlatformBackend {
public:
    using Handler = std::function<bool(const PlatformCall&)>;
    void setHandler(const std::string& method, Handler handler) { handlers_[method] = std::move(handler); }
    void setUrlHandler(std::function<void(const std::string&)> handler) { urlHandler_ = std::move(handler); }
    void callStaticVoid(const PlatformCall& call) override;
    bool callStaticBool(const PlatformCall& call) override;
    void openUrl(const std::string& url) override;

private:
    std::map<std::string, Handler> handlers_;
    std::function<void(const std::string&)> urlHandler_;
};

class Platform {
public:
    /// Installs the backend (the previous one is destroyed). Without one, calls log and do nothing.
    static void setBackend(std::unique_ptr<PlatformBackend> backend);
    static PlatformBackend* getBackend();
    /// Observers see every well-formed call after the backend (if any) handled it: the driver's
    /// trace and `calls` show what the game asked for.
    static void setObserver(std::function<void(const PlatformCall&)> observer);
    static void setUrlObserver(std::function<void(const std::string&)> observer);
    /// Drops the backend and the observers (tests).
    static void reset();

    static void callStaticVoidMethod(const std::string& classPath, const std::string& method,
                                     const std::string& signature, std::vector<PlatformArg> args = {});
    static bool callStaticBoolMethod(const std::string& classPath, const std::string& method,
                                     const std::string& signature, std::vector<PlatformArg> args = {});
    static void openUrl(const std::string& url);
    static void log(const std::string& tag, const std::string& message);
    /// Wall-clock milliseconds since the epoch.
    static int64_t currentTimeMillis();
    /// Tests stand in for the wall clock (one that stands still, or goes back); reset() ends it.
    static void setClockForTesting(std::function<int64_t()> clock);
};

}  // namespace engine
