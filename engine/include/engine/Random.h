#pragma once
// The one shared Mersenne-twister generator; seedable so a scripted run deals the same pieces.
#include <algorithm>
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static std::mt19937& engine();
    static void seed(uint32_t seed);
    /// Uniform integer in the closed range [lo, hi].
    static int randomInt(int lo, int hi);
    /// Uniform real in [lo, hi).
    static float randomReal(float lo, float hi);
    template <typename It>
    static void shuffle(It first, It last) { std::shuffle(first, last, engine()); }
};

}  // namespace engine
