/*
 * Scales a frame evenly to fit inside an output area, centring it between equal bars on the two
 * sides left over.
 */
#include "engine/Letterbox.h"

#include <cmath>

namespace engine {

Letterbox letterboxFor(int outputW, int outputH, int frameW, int frameH) {
    Letterbox box{0, 0, outputW, outputH, 1};
    if (outputW <= 0 || outputH <= 0 || frameW <= 0 || frameH <= 0) return box;
    const float wantAspect = float(frameW) / float(frameH);
    const float realAspect = float(outputW) / float(outputH);
    if (std::fabs(wantAspect - realAspect) < 0.0001f) {
        box.scale = float(outputW) / float(frameW);
    } else if (wantAspect > realAspect) {
        box.scale = float(outputW) / float(frameW);
        // Output 1000x1000 with a 1600x900 frame: scale 0.625, height 562 after rounding down, so
        // y is 219.
        box.h = int(std::floor(float(frameH) * box.scale));
        box.y = (outputH - box.h) / 2;
    } else {
        box.scale = float(outputH) / float(frameH);
        box.w = int(std::floor(float(frameW) * box.scale));
        box.x = (outputW - box.w) / 2;
    }
    return box;
}

}  // namespace engine
