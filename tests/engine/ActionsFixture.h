#pragma once
// The headless engine with a running scene, stepped in frames of 1/60 s, for the action tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

namespace engine::testing {

/// A node that says when it is destroyed, to prove the action manager lets it go.
class TrackedNode : public Node {
public:
    static TrackedNode* create(bool* destroyed) {
        auto* node = new TrackedNode();
        node->destroyed_ = destroyed;
        node->init();
        node->autorelease();
        return node;
    }
    ~TrackedNode() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
};

class ActionsTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene_ = Scene::create();
        runScene(scene_);
        ASSERT_TRUE(scene_->isRunning());
    }

    static Director* director() { return Director::getInstance(); }
    static ActionManager* actions() { return director()->getActionManager(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            stepFrame();
            ++frame_;
        }
    }

    /// Steps until `done` holds and returns the frame number (counted from the first frame after
    /// the call), or -1 after `limit` frames.
    template <typename Done>
    int framesUntil(Done done, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (done()) return i;
        }
        return -1;
    }

    /// A child of the running scene at `position`.
    Node* addNode(Vec2 position = {}) {
        Node* node = Node::create();
        node->setPosition(position);
        scene_->addChild(node);
        return node;
    }

    bool logged(const std::string& fragment) const {
        for (const auto& line : logLines()) {
            if (line.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    Scene* scene_ = nullptr;
    int frame_ = 0;
};

}  // namespace engine::testing
