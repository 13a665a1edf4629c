#pragma once
// Random numbers that are the same on every standard library: the Mersenne twister's raw output is
// fixed by the C++ standard, but the std distributions and std::shuffle are not, so a seed would
// deal a different game under libc++ than under libstdc++. Everything here is built on the raw
// 32-bit draws alone.
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>

namespace engine {

/// A seedable generator with its own bounded integer, real and shuffle functions.
class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 5489u) : engine_(seed) {}
    void seed(uint32_t seed) {
        engine_.seed(seed);
        position_ = 0;
    }

    /// The next raw 32-bit draw.
    uint32_t next() {
        ++position_;
        return static_cast<uint32_t>(engine_());
    }
    /// Raw draws taken since the last seeding: a game's record notes it so a replay can catch up.
    uint64_t position() const { return position_; }
    /// Throws away `draws` raw draws (linear in their number).
    void skip(uint64_t draws) {
        engine_.discard(draws);
        position_ += draws;
    }
    /// Uniform in [0, bound), without modulo bias; 0 for a bound of 0.
    uint32_t below(uint32_t bound);
    /// Uniform integer in the closed range [lo, hi]; lo (and a log line) when the range is empty.
    int intIn(int lo, int hi);
    /// Uniform in [0, 1), on a grid of 2^-32.
    double unit() { return next() * 0x1p-32; }
    /// Uniform real in [lo, hi); lo when the range is empty or not finite.
    float realIn(float lo, float hi);
    /// True with the given chance (0..1).
    bool chance(double probability) { return unit() < probability; }

    /// Fisher–Yates over below(), so a seed gives one order everywhere.
    template <typename It>
    void shuffle(It first, It last) {
        using std::swap;
        auto n = last - first;
        for (auto i = n - 1; i > 0; --i) {
            const auto j = static_cast<decltype(i)>(below(static_cast<uint32_t>(i + 1)));
            swap(first[i], first[j]);
        }
    }

private:
    std::mt19937 engine_;
    uint64_t position_ = 0;
};

/// The one shared generator; seedable so a scripted run deals the same pieces.
class Random {
public:
    /// The shared generator, seeded from the system on first use unless seed() came first.
    static RandomGenerator& generator();
    static void seed(uint32_t seed);
    /// Uniform integer in the closed range [lo, hi].
    static int randomInt(int lo, int hi) { return generator().intIn(lo, hi); }
    /// Uniform real in [lo, hi).
    static float randomReal(float lo, float hi) { return generator().realIn(lo, hi); }
    template <typename It>
    static void shuffle(It first, It last) { generator().shuffle(first, last); }
};

}  // namespace engine
