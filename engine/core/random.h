#pragma once
// The one seeded random generator of the game, with its three draws.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) : generator_(seed) {}
    void seed(std::uint32_t seed) { generator_.seed(seed); }

    // A whole number in [min, max); min itself when the range is empty.
    int range_int(int min, int max);
    // A real number in [min, max], both ends possible.
    float range_float(float min, float max);
    // A real number in [0, 1], both ends possible.
    float value();

private:
    std::mt19937 generator_;
};

}  // namespace engine
