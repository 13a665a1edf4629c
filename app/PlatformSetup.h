#pragma once
// The seam where the desktop platform side (app/desktop) plugs into start-up.
#include "app/Options.h"

namespace app {

/// Installs the platform backend the game's bridge calls reach. For now a native backend with no
/// handlers: every call is logged and observed, none has an effect.
void installDesktopPlatform(const Options& options);

}  // namespace app
