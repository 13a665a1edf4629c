#pragma once
// The platform backend of a process that hosts a Java VM (a phone shell, the JVM test shell).
// Only code linked into the library the VM loads includes this (it needs jni.h).
#include <jni.h>

#include <memory>
#include <string>

#include "engine/Platform.h"

namespace engine {

/// Every call becomes a static method of a Java class of `vm`, looked up by name on each call.
/// `urlClassPath` names the class whose static `openUrl(Ljava/lang/String;)V` opens web
/// addresses. Null when `vm` is null.
std::unique_ptr<PlatformBackend> createJniPlatformBackend(JavaVM* vm, std::string urlClassPath);

}  // namespace engine
