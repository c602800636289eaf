/*
 * Moves its object forward each frame; a 0.02 second frame gives 0.6 * 0.02 = 0.012.
 */
#include "game/house/treiler.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace game {

void treiler::update() { object().translate(object().forward() * 0.6f * engine::time().delta()); }

}  // namespace game
