#include "app/PlatformSetup.h"

#include <memory>

#include "engine/Platform.h"

namespace app {

void installDesktopPlatform(const Options& /*options*/) {
    engine::Platform::setBackend(std::make_unique<engine::NativePlatformBackend>());
}

}  // namespace app
