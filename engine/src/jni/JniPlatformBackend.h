#pragma once
// The platform backend of a process that hosts a Java VM (a phone shell, the JVM test shell):
// every call is a static method of a Java class, looked up by name on each call, so a class
// that is replaced or loaded late is still found.
#include <jni.h>

#include <mutex>
#include <set>
#include <string>

#include "engine/JniPlatform.h"
#include "engine/Platform.h"

namespace engine {

class JniPlatformBackend : public PlatformBackend {
public:
    /// `urlClassPath` names the class whose static `openUrl(Ljava/lang/String;)V` opens web
    /// addresses; without that method an address is logged and not opened.
    JniPlatformBackend(JavaVM* vm, std::string urlClassPath);

    /// A missing class or method, or an exception thrown by the method, logs a "[jni]" line,
    /// is cleared and has no effect. Threads the VM does not know are attached (and detached
    /// again when they end).
    void callStaticVoid(const PlatformCall& call) override;
    /// As callStaticVoid; false whenever the method could not answer.
    bool callStaticBool(const PlatformCall& call) override;
    void openUrl(const std::string& url) override;

private:
    enum class Result { Void, Bool };
    bool invoke(const PlatformCall& call, Result result);
    bool invokeWithEnv(JNIEnv* env, const PlatformCall& call, Result result);
    /// A missing class or method is reported once, so a call made every frame cannot flood the log.
    void reportMissing(const std::string& what);

    JavaVM* vm_;
    std::string urlClassPath_;
    std::mutex reportedMutex_;
    std::set<std::string> reportedMissing_;
};

}  // namespace engine
