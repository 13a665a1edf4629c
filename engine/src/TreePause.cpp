#include "engine/TreePause.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace engine {

namespace {

template <typename Visit>
void forEachInTree(Node* node, const Visit& visit) {
    if (!node) return;
    visit(node);
    // A copy: nothing under a paused tree should change it, but a callback must not break the walk.
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children) forEachInTree(child, visit);
}

}  // namespace

void pauseTree(Node* root) {
    Director* director = Director::getInstance();
    forEachInTree(root, [director](Node* node) {
        director->getScheduler()->pauseTarget(node);
        if (ActionManager* actions = director->getActionManager()) actions->pauseTarget(node);
    });
}

void resumeTree(Node* root) {
    Director* director = Director::getInstance();
    forEachInTree(root, [director](Node* node) {
        if (!node->isRunning()) return;
        director->getScheduler()->resumeTarget(node);
        if (ActionManager* actions = director->getActionManager()) actions->resumeTarget(node);
    });
}

}  // namespace engine
