/*
 * Has empty start and update bodies, so the component changes nothing.
 */
#include "game/house/pealiigub.h"

namespace game {

void pealiigub::start() {}

void pealiigub::update() {}

}  // namespace game
