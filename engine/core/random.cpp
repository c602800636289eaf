#include "engine/core/random.h"

namespace engine {

int Random::range_int(int min, int max) {
    if (max <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-shift keeps the draw unbiased enough for game ranges and is one call.
    std::uint64_t r = (static_cast<std::uint64_t>(generator_()) * span) >> 32;
    return static_cast<int>(min + static_cast<std::int64_t>(r));
}

float Random::value() {
    // Dividing by the largest draw makes both 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(generator_()) / static_cast<double>(std::mt19937::max()));
}

float Random::range_float(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
