#pragma once
// Turns a clip recipe (clip_bank.h) into samples.

#include <vector>

#include "engine/audio/clip_bank.h"

namespace engine {

// The clip's mono samples at `rate`: round(length x rate) of them, each within -1..1.
std::vector<float> synthesize(const ClipRecipe& recipe, int rate);

}  // namespace engine
