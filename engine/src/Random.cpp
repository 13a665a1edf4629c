#include "engine/Random.h"

#include "engine/Log.h"

#include <cmath>

namespace engine {
namespace {

struct SharedGenerator {
    RandomGenerator generator;
    bool seeded = false;
};

SharedGenerator& shared() {
    static SharedGenerator g;
    return g;
}

}  // namespace

uint32_t RandomGenerator::below(uint32_t bound) {
    if (bound == 0) return 0;
    // Lemire's multiply-and-shift; the rejection below keeps every value equally likely.
    uint64_t product = uint64_t(next()) * bound;
    auto low = static_cast<uint32_t>(product);
    if (low < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = uint64_t(next()) * bound;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

int RandomGenerator::intIn(int lo, int hi) {
    if (lo > hi) {
        logWarning("random", format("randomInt(%d, %d): empty range", lo, hi));
        return lo;
    }
    const uint64_t width = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    // The whole int range is 2^32 values, one raw draw each.
    const uint32_t offset = width > UINT32_MAX ? next() : below(static_cast<uint32_t>(width));
    return static_cast<int>(int64_t(lo) + int64_t(offset));
}

float RandomGenerator::realIn(float lo, float hi) {
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) {
        if (!(lo == hi)) logWarning("random", format("randomReal(%g, %g): empty range", lo, hi));
        return lo;
    }
    // In double, so a width that overflows float still gives a finite value.
    const auto value = static_cast<float>(double(lo) + unit() * (double(hi) - double(lo)));
    // Rounding to float can land on hi; the range is half-open.
    return value < hi ? value : std::nextafter(hi, lo);
}

RandomGenerator& Random::generator() {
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

}  // namespace engine
