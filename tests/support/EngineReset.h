#pragma once
// Puts every engine singleton back to its first-use state, so tests never depend on their order.
#include <functional>
#include <string>

namespace testsupport {

/// Director first (a scene's exit may still write to the store or play a sound), then the rest.
void resetEngineForTest();

/// Libraries above the engine (the game) add their own singletons' resets here; they run after
/// the director's and before the engine modules'. Registering a name again replaces its reset.
void registerTestReset(const std::string& name, std::function<void()> reset);

}  // namespace testsupport
