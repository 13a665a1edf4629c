/*
 * Provides the screen-sized nodes: scenes, layers and layers filled with one colour. Their init
 * reads the director's visible size, so the director must know its view by then. A colour layer
 * goes through Layer::init, then replaces the size with its own, and keeps its colour as node
 * colour and opacity until draw turns them into a quad.
 */
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {
namespace {

// Scenes and layers span the screen with their origin at the bottom-left, whatever the anchor.
void makeFullScreen(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint({0.5f, 0.5f});
    node->setContentSize(Director::getInstance()->getVisibleSize());
}

}  // namespace

Scene* Scene::create() { return createAndInit(new Scene()); }

bool Scene::init() {
    if (!Node::init()) return false;
    makeFullScreen(this);
    return true;
}

Layer* Layer::create() { return createAndInit(new Layer()); }

bool Layer::init() {
    if (!Node::init()) return false;
    makeFullScreen(this);
    return true;
}

LayerColor* LayerColor::create() { return createAndInit(new LayerColor()); }

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    // The layer has not been handed to the autorelease pool yet, so it is deleted directly.
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Transparent black, which draw skips until the opacity is raised.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size s = Director::getInstance()->getVisibleSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Qualified, because a plain init() would be this class's own, which calls initWithColor and
    // would recurse without end.
    if (!Layer::init()) return false;
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    // Must follow Layer::init, which sets the size to the whole screen.
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (displayedOpacity_ == 0) return;
    const Color4B c(displayedColor_, displayedOpacity_);
    const float w = contentSize_.width, h = contentSize_.height;
    Vertex quad[4];
    // Corners are in the layer's own space; nodeToWorld moves them, so a rotated layer gives a
    // rotated quad.
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = nodeToWorld.apply(corners[i]);
        quad[i].color = c;
    }
    renderer.drawList().addQuad(nullptr, BlendMode::Alpha, quad);
}

}  // namespace engine
