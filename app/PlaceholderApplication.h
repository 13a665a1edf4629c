#pragma once
// PLACEHOLDER: a plain engine scene shown until the game's application delegate
// (createGameApplication() in game/platform/) lands; main.cpp switches to it then.
#include <memory>

#include "engine/Application.h"

namespace app {

std::unique_ptr<engine::Application> makeDefaultApplication();

}  // namespace app
