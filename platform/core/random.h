#pragma once
// The engine's one random source. Seeded by the app (--seed) or a test, so runs are reproducible.

#include <cstdint>
#include <random>

namespace pw {

class RandomSource {
public:
    void seed(std::uint64_t s) { gen_.seed(s); }
    // Uniform integer in [min, max); min when the range is empty.
    int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(gen_);
    }
    // Uniform float in [min, max].
    float range(float min, float max) {
        if (max <= min) return min;
        return std::uniform_real_distribution<float>(min, max)(gen_);
    }

private:
    std::mt19937_64 gen_{20261222};
};

} // namespace pw
