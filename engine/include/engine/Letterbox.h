#pragma once
// Where the frame sits inside a window of another shape.

namespace engine {

/// SDL's logical-size rule (scale to the limiting side, centre, floor the other side); every
/// window backend follows it, so reads and touches line up whichever one draws.
struct Letterbox {
    int x = 0, y = 0, w = 0, h = 0;
    float scale = 1;
};
Letterbox letterboxFor(int outputW, int outputH, int frameW, int frameH);

}  // namespace engine
