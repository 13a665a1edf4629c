/*
 * Checks that an application is reachable as the global instance while it lives, that destroying
 * an older one leaves a newer one registered, and that GL context attributes can be read back
 * after being set.
 */
#include "engine/Application.h"

#include <gtest/gtest.h>

namespace {

class BareApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(Application, TheInstanceIsTheLiveApplication) {
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    {
        BareApplication app;
        EXPECT_EQ(engine::Application::getInstance(), &app);
    }
    EXPECT_EQ(engine::Application::getInstance(), nullptr);

    // A shell that builds its replacement before dropping the old one keeps the new one.
    auto first = std::make_unique<BareApplication>();
    BareApplication second;
    first.reset();
    EXPECT_EQ(engine::Application::getInstance(), &second);
}

TEST(Application, GLContextAttributesAreKeptUntilReplaced) {
    engine::GLContextAttrs attrs;
    attrs.depthBits = 0;
    attrs.multisamplingCount = 4;
    engine::Application::setGLContextAttrs(attrs);
    const engine::GLContextAttrs back = engine::Application::getGLContextAttrs();
    EXPECT_EQ(back.depthBits, 0);
    EXPECT_EQ(back.multisamplingCount, 4);
    // A field that was not changed keeps its default.
    EXPECT_EQ(back.redBits, 8);
    // The attributes are static and outlive this test, so the defaults are put back for whatever
    // runs next.
    engine::Application::setGLContextAttrs({});
}

}  // namespace
