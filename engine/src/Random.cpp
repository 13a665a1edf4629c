#include "engine/Random.h"

#include "engine/Log.h"

#include <cmath>

namespace engine {
namespace {

struct SharedGenerator {
    std::mt19937 generator;
    bool seeded = false;
};

SharedGenerator& shared() {
    static SharedGenerator g;
    return g;
}

}  // namespace

std::mt19937& Random::engine() {
    SharedGenerator& g = shared();
    if (!g.seeded) {
        std::random_device device;
        g.generator.seed(device());
        g.seeded = true;
    }
    return g.generator;
}

void Random::seed(uint32_t seed) {
    SharedGenerator& g = shared();
    g.generator.seed(seed);
    g.seeded = true;
}

int Random::randomInt(int lo, int hi) {
    if (lo > hi) {
        logWarning("random", format("randomInt(%d, %d): empty range", lo, hi));
        return lo;
    }
    return std::uniform_int_distribution<int>(lo, hi)(engine());
}

float Random::randomReal(float lo, float hi) {
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) {
        if (!(lo == hi)) logWarning("random", format("randomReal(%g, %g): empty range", lo, hi));
        return lo;
    }
    float value;
    if (std::isfinite(hi - lo)) {
        value = std::uniform_real_distribution<float>(lo, hi)(engine());
    } else {
        // The width itself overflows float; draw in double so the result is not inf or NaN.
        value = static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(engine()));
    }
    // lo + u * (hi - lo) can round up to hi in float; the range is half-open.
    return value < hi ? value : std::nextafter(hi, lo);
}

}  // namespace engine
