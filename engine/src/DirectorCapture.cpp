#include "engine/Director.h"
#include "engine/FileWrite.h"
#include "engine/Log.h"
#include "engine/Quoted.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace engine {
namespace {

// Far more pictures than anyone takes in one millisecond; past it the name is given up on.
constexpr int kMaxNameSuffix = 1000;

// "dir/shot.png" with n > 1: "dir/shot-n.png"; a name without an extension gets "-n" at its end.
std::string withSuffix(const std::string& path, int n) {
    if (n <= 1) return path;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const size_t at = hasExtension ? dot : path.size();
    return path.substr(0, at) + "-" + std::to_string(n) + path.substr(at);
}

}  // namespace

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

Director::CaptureResult Director::capturePng(const std::string& path, bool newFileOnly) {
    CaptureResult result;
    result.path = path;
    Image image;
    std::string png, why;
    // Asked here rather than by rasterize(), which would log a line of its own.
    if (!backend_ || !view_) {
        result.error = "cannot capture " + quotedPath(path) + (backend_ ? ": no render view" : ": no render backend");
        return result;
    }
    if (!rasterize() || !backend_->readPixels(image)) {
        result.error = "cannot capture " + quotedPath(path) + ": the frame could not be read back";
        return result;
    }
    if (!encodePng(image, png, &why)) {
        result.error = "cannot capture " + quotedPath(path) + ": " + why;
        return result;
    }
    // 0600 as before: a picture of the player's game is theirs.
    FileWriteOptions options;
    options.replaceExisting = !newFileOnly;
    for (int n = 1; n <= kMaxNameSuffix; ++n) {
        result.path = withSuffix(path, n);
        const FileWriteResult written = writeFileWhole(result.path, png, options);
        result.ok = written.ok;
        result.error = written.error;
        if (!written.nameTaken) break;
    }
    return result;
}

void Director::captureScreen(const std::string& path, std::function<void(bool, const std::string&)> done) {
    const CaptureResult result = capturePng(path);
    if (!result.ok) logError("director", result.error);
    if (done) done(result.ok, result.path);
}

}  // namespace engine
