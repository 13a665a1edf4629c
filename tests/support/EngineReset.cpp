/*
 * Keeps a list of named reset callbacks and hands them to a fresh EngineContext, whose teardown
 * puts the engine back between tests.
 */
#include "support/EngineReset.h"

#include <vector>

#include "engine/EngineContext.h"

namespace testsupport {
namespace {

// In order of first registration.
std::vector<std::pair<std::string, std::function<void()>>>& registeredResets() {
    static std::vector<std::pair<std::string, std::function<void()>>> resets;
    return resets;
}

}  // namespace

void registerTestReset(const std::string& name, std::function<void()> reset) {
    auto& resets = registeredResets();
    for (auto& entry : resets) {
        // Replacing in place keeps the entry's first position, and fixtures that register before
        // each test do not pile up duplicates.
        if (entry.first == name) {
            entry.second = std::move(reset);
            return;
        }
    }
    resets.emplace_back(name, std::move(reset));
}

void resetEngineForTest() {
    engine::EngineContext context;
    for (const auto& [name, reset] : registeredResets()) context.addTeardownStep(name, reset);
    context.tearDown();
}

}  // namespace testsupport
