#pragma once
// The first screen: a cream layer shown while the texture atlas and the sounds load. It counts the
// launch, then opens the home scene (or, on a first run, the tutorial) 0.1 s after the atlas.
#include <memory>

#include "engine/Events.h"
#include "engine/Scene.h"

namespace engine {
class Texture2D;
}

class SplashScene : public engine::LayerColor {
public:
    static constexpr const char* kAtlasImage = "pListFiles/game-assets-1.png";
    static constexpr const char* kAtlasFrames = "pListFiles/game-assets-1.plist";
    static constexpr const char* kLeaveKey = "sheduleCallback";
    static constexpr float kLeaveDelay = 0.1f;

    /// A plain scene holding a new splash layer; null when the layer cannot be made.
    static engine::Scene* createScene();
    static SplashScene* create();

    bool init() override;

    /// The atlas load finished (texture null when it failed). Only the first completion counts.
    void textureLoadedCallBack(engine::Texture2D* texture);
    /// Leaves the splash for the first real screen.
    void sheduleCallback(float dt);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    int getLoadedTextureCount() const { return loadedTextureCount; }

protected:
    SplashScene() = default;

private:
    /// The first of the atlas image, its frame list and the two fonts that cannot be used.
    static const char* firstUnusableAsset(engine::Texture2D* atlas);

    int loadedTextureCount = 0;
    // A splash destroyed before the atlas arrives must not be called back.
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
};
