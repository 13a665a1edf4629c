/*
 * Fills a scene with randomly placed, tinted sprites that spin forever, as a drawing load of a
 * chosen size. A count of zero gives an empty scene.
 */
#include "SpriteScene.h"

#include <cstdint>

#include "engine/Actions.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace bench {

const std::vector<std::string> kIconFrames = {"coin.png", "crown.png", "dot.png", "clock.png", "hash.png",
                                              "infinity.png", "grenade.png", "magic_stick.png"};

engine::Scene* turningSprites(int count, engine::Size visible, const std::vector<std::string>& frames) {
    engine::Scene* scene = engine::Scene::create();
    for (int i = 0; i < count; ++i) {
        // Wraps round the list, which must not be empty: with eight frames, sprite 8 uses the
        // first again.
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frames[size_t(i) % frames.size()]);
        if (!sprite) return nullptr;
        sprite->setPosition(engine::Random::randomReal(0.0f, visible.width), engine::Random::randomReal(0.0f, visible.height));
        sprite->setColor({uint8_t(engine::Random::randomInt(64, 255)), uint8_t(engine::Random::randomInt(64, 255)),
                          uint8_t(engine::Random::randomInt(64, 255))});
        // Degrees per second, since the action lasts one second: a quarter to a full turn, odd
        // sprites turning opposite to even ones.
        const float speed = engine::Random::randomReal(90.0f, 360.0f) * (i % 2 ? 1.0f : -1.0f);
        sprite->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, speed)));
        scene->addChild(sprite);
    }
    return scene;
}

}  // namespace bench
