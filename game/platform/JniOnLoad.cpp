// The Java VM calls this when it loads libtallowbrine.so: from then on every platform call of
// the game is a static method call on the helper class through this VM.
#include <jni.h>

#include "engine/JniPlatform.h"
#include "engine/Platform.h"
#include "game/platform/PlatformBridge.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JNIEnv* env = nullptr;
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // Web addresses go through the helper class as well: openUrl(String).
    engine::Platform::setBackend(engine::createJniPlatformBackend(vm, kJniHelperClass));
    return JNI_VERSION_1_6;
}
