/*
 * Builds the sprite for one stick from its colour and slot, and leaves a burst behind when asked.
 * create checks both values before init uses them to choose the frame, rotation, tint and marks.
 */
#include "game/board/Stick.h"

#include "game/board/StickMark.h"

#include "engine/Log.h"
#include "engine/Particles.h"
#include "game/progress/GameManager.h"

namespace {
constexpr const char* kShatterFile = "particleFiles/particle_shatter.plist";
}

Stick* Stick::create(int color, int angle) {
    if (!isValidColor(color) || !isValidAngle(angle)) {
        engine::logError("Stick", engine::format("no stick of colour %d at angle %d", color, angle));
        return nullptr;
    }
    return engine::createAndInit(new Stick(color, angle));
}

bool Stick::init() {
    const bool magic = stickColor == kMagicColor;
    if (!initWithSpriteFrameName(magic ? "stick_linear.png" : "stick.png")) return false;
    // Slot 3, for example, becomes 135 degrees.
    setRotation(angle * kDegreesPerAngle);
    if (!magic) {
        const auto palette = GameManager::getInstance()->getVtrStickColor();
        // A valid colour can still lie beyond the palette the manager returns; the sprite then
        // keeps its own colour. Magic is excluded above, as 100 is no palette index.
        if (static_cast<size_t>(stickColor) < palette.size()) setColor(palette[stickColor]);
        StickMark::markStick(this, stickColor);
    }
    return true;
}

void Stick::setAngle(int newAngle) {
    if (!isValidAngle(newAngle)) {
        engine::logError("Stick", engine::format("angle %d is not a slot", newAngle));
        return;
    }
    angle = newAngle;
}

void Stick::showShatterEffect(const engine::Color3B& color) {
    engine::Node* parent = getParent();
    // The emitter becomes a sibling of the stick, so without a parent there is nowhere to put it.
    if (!parent) return;
    auto* emitter = engine::ParticleSystem::create(kShatterFile);
    if (!emitter) return;
    emitter->setScale(0.5f);
    emitter->setStartColor(engine::Color4F(color, 1.0f));
    // Same colour with zero alpha, so the particles fade out without changing hue.
    emitter->setEndColor(engine::Color4F(color, 0.0f));
    // The stick's position can be used as it is, since both nodes share one parent.
    emitter->setPosition(getPosition());
    // A long endless game clears thousands of sticks; spent bursts must not pile up in the cells.
    emitter->setAutoRemoveOnFinish(true);
    parent->addChild(emitter);
}

void Stick::describeExtra(engine::JsonWriter& writer) const {
    Sprite::describeExtra(writer);
    writer.Key("color");
    writer.Int(stickColor);
    writer.Key("angle");
    writer.Int(angle);
}
