// The one tear-down the program, the test fixture and the bot share: a scene's exit and the
// layers above the engine still find the store, and nothing runs twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EngineContext.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

namespace {

// Saves on its way out, as the endless game does.
class SavingScene : public engine::Scene {
public:
    static SavingScene* create(std::vector<std::string>* journal) {
        auto* scene = new SavingScene();
        scene->journal_ = journal;
        scene->autorelease();
        return scene;
    }
    void onExit() override {
        journal_->push_back("scene exit");
        auto* store = engine::KeyValueStore::getInstance();
        store->setIntegerForKey("saved_on_exit", 7);
        store->flush();
        // Not flushed: only the same open store still holds it.
        store->setIntegerForKey("pending_on_exit", 8);
        engine::Scene::onExit();
    }

private:
    std::vector<std::string>* journal_ = nullptr;
};

class EngineContextTest : public testsupport::HeadlessFixture {};

TEST_F(EngineContextTest, TheSceneExitsThenTheStepsRunInOrderWhileTheStoreIsStillThere) {
    std::vector<std::string> journal;
    runScene(SavingScene::create(&journal));
    const std::string dataDir = headless().dataDir();

    engine::EngineContext context;
    context.addTeardownStep("application", [&] {
        journal.push_back(engine::Director::getInstanceIfExists() ? "application, director alive" : "application");
    });
    context.addTeardownStep("game", [&] {
        const int pending = engine::KeyValueStore::getInstance()->getIntegerForKey("pending_on_exit", 0);
        journal.push_back("game sees " + std::to_string(pending));
    });
    // Added again under its name: replaced, not run twice.
    context.addTeardownStep("application", [&] { journal.push_back("application"); });
    context.tearDown();
    context.tearDown();

    EXPECT_EQ(journal, (std::vector<std::string>{"scene exit", "application", "game sees 8"}));
    EXPECT_EQ(engine::Director::getInstanceIfExists(), nullptr);

    // What the exit flushed is on disk for the next session.
    engine::FileUtils::getInstance()->setWritablePath(dataDir);
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey("saved_on_exit", 0), 7);
}

}  // namespace
