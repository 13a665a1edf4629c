// A release too many is caught where it is made instead of as freed memory later.
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "support/HeadlessFixture.h"

namespace {

// Releases itself once more from its destructor, as a careless owner's clean-up might.
class SelfReleasingNode : public engine::Node {
public:
    ~SelfReleasingNode() override { release(); }
};

class RefReleaseTest : public testsupport::HeadlessFixture {};

TEST_F(RefReleaseTest, ReleasingTheAutoreleasePoolsReferenceIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH(
        {
            engine::Node* node = engine::Node::create();
            node->release();
        },
        "last reference belongs to the autorelease pool");
#ifdef NDEBUG
    // Without the abort the object waits for the pool, which frees it once.
    engine::AutoreleasePool::getInstance()->clear();
#endif
}

TEST_F(RefReleaseTest, AReleaseDuringDestructionIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH((new SelfReleasingNode())->release(), "already released");
}

}  // namespace
