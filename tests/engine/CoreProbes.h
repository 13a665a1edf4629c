#pragma once
// Nodes that report what happens to them, for the scene-graph, director and event tests.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace coretest {

/// Appends "name" on draw, "+name" on enter, "-name" on exit and "~name" on destruction.
class ProbeNode : public engine::Node {
public:
    static ProbeNode* create(const std::string& name, std::vector<std::string>* journal) {
        auto* node = new ProbeNode();
        node->setName(name);
        node->journal_ = journal;
        node->init();
        node->autorelease();
        return node;
    }
    ~ProbeNode() override { note("~"); }
    void onEnter() override {
        engine::Node::onEnter();
        note("+");
    }
    void onExit() override {
        note("-");
        engine::Node::onExit();
    }
    void draw(engine::Renderer&, const engine::AffineTransform&) override { note(""); }

private:
    void note(const std::string& prefix) {
        if (journal_) journal_->push_back(prefix + getName());
    }
    std::vector<std::string>* journal_ = nullptr;
};

/// A scene that journals the same way, to follow scene changes.
class ProbeScene : public engine::Scene {
public:
    static ProbeScene* create(const std::string& name, std::vector<std::string>* journal) {
        auto* scene = new ProbeScene();
        scene->setName(name);
        scene->journal_ = journal;
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~ProbeScene() override { note("~"); }
    void onEnter() override {
        engine::Scene::onEnter();
        note("+");
    }
    void onExit() override {
        note("-");
        engine::Scene::onExit();
    }
    void cleanup() override {
        note("cleanup ");
        engine::Scene::cleanup();
    }

private:
    void note(const std::string& prefix) {
        if (journal_) journal_->push_back(prefix + getName());
    }
    std::vector<std::string>* journal_ = nullptr;
};

inline int countOf(const std::vector<std::string>& journal, const std::string& entry) {
    int n = 0;
    for (const auto& e : journal) n += e == entry;
    return n;
}

}  // namespace coretest
