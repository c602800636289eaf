/*
 * Flips its light on or off on random frames; the draw is made even when no light is set.
 */
#include "game/house/flickering.h"

#include "engine/core/engine.h"

namespace game {

void flickering::fields(engine::Fields<flickering>& f) { f.field("light", &flickering::light); }

void flickering::update() {
    if (engine::random().value() > 0.9f) {
        if (engine::Light* l = light.get()) l->set_enabled(!l->enabled());
    }
}

}  // namespace game
