/*
 * Replaces each instance with a freshly constructed struct, so the initial values stand only in
 * the header's initialisers.
 */
#include "game/state/shared_state.h"

namespace game::shared {

void reset_shared_state() {
    ontrigger = OntriggerVars{};
    hardscene = HardsceneVars{};
    PlayerMoveController = PlayerMoveControllerVars{};
    enemychase = EnemychaseVars{};
    laser = LaserVars{};
    laser2 = Laser2Vars{};
}

}  // namespace game::shared
