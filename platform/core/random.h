#pragma once
// The engine's one random source. Seeded by the app (--seed) or a test, so runs are reproducible.

#include <cstdint>
#include <random>

namespace pw {

class RandomSource {
public:
    // Where the source stands: its seed and how many numbers it has drawn since. Enough to put it back
    // exactly there (a replay starts a race from it), and two numbers to write down.
    struct State {
        std::uint64_t seed = kDefaultSeed;
        std::uint64_t draws = 0;
        bool operator==(const State&) const = default;
    };

    void seed(std::uint64_t s) {
        gen_.seed(s);
        state_ = {s, 0};
    }
    [[nodiscard]] const State& state() const noexcept { return state_; }
    void restore(const State& s) {
        gen_.seed(s.seed);
        gen_.discard(s.draws);
        state_ = s;
    }
    // Uniform integer in [min, max); min when the range is empty.
    int range(int min, int max) {
        if (max <= min) return min;
        Counted g{gen_, state_.draws};
        return std::uniform_int_distribution<int>(min, max - 1)(g);
    }
    // Uniform float in [min, max].
    float range(float min, float max) {
        if (max <= min) return min;
        Counted g{gen_, state_.draws};
        return std::uniform_real_distribution<float>(min, max)(g);
    }

    static constexpr std::uint64_t kDefaultSeed = 20261222;

private:
    // The generator as the distributions see it, counting what they take.
    struct Counted {
        using result_type = std::mt19937_64::result_type;
        std::mt19937_64& gen;
        std::uint64_t& draws;
        static constexpr result_type min() { return std::mt19937_64::min(); }
        static constexpr result_type max() { return std::mt19937_64::max(); }
        result_type operator()() {
            ++draws;
            return gen();
        }
    };
    std::mt19937_64 gen_{kDefaultSeed};
    State state_;
};

} // namespace pw
