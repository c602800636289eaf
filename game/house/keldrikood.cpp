/*
 * Breaks off the bear's item walk or chase through the shared values alone; the bear's next update
 * acts on the new goal.
 */
#include "game/house/keldrikood.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "game/state/shared_state.h"

namespace game {

void keldrikood::on_trigger_enter(engine::Collider& other) {
    if (other.object().name() != "Sphere.006") return;
    shared::ontrigger.misasi = 0;
    shared::enemychase.kuhulahed = static_cast<float>(engine::random().range_int(1, 3));
}

}  // namespace game
