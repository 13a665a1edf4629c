#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace engine {

bool Director::rasterize() {
    if (!backend_ || !view_) {
        logError("director", backend_ ? "cannot rasterise without a render view" : "cannot rasterise without a render backend");
        return false;
    }
    // Built afresh: the last frame's list may name textures released since it was drawn.
    renderer_->beginFrame();
    if (runningScene_) runningScene_->visit(*renderer_, AffineTransform::identity());
    if (overlayRoot_) overlayRoot_->visit(*renderer_, AffineTransform::identity());
    backend_->render(renderer_->drawList(), view_->getFrameSize(), view_->getScale(), Color4B(0, 0, 0, 255));
    // The back buffer now holds this picture, not the one last shown.
    renderer_->requestRedraw();
    return true;
}

void Director::captureScreen(const std::string& path, std::function<void(bool, const std::string&)> done) {
    Image image;
    bool ok = rasterize() && backend_->readPixels(image);
    if (ok) ok = writePngFile(path, image);
    if (done) done(ok, path);
}

}  // namespace engine
