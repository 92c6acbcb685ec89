#pragma once
// engine::Random: the one seedable source of randomness (xoshiro256**, seeded by splitmix64).
// The conversions are our own, so a seed replays the same numbers on every compiler.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) { seed_(seed); }
    void seed(std::uint64_t seed) { seed_(seed); }
    // Uniform real in [0, 1).
    double real();
    // Uniform whole number in [low, high] (inclusive); low > high swaps them.
    std::int64_t integer(std::int64_t low, std::int64_t high);
    std::uint64_t next();

private:
    void seed_(std::uint64_t seed);
    std::uint64_t s_[4]{};
};

}  // namespace engine
