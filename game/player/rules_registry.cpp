/*
 * Puts the night's rules behaviour into the registry under the name "ontrigger".
 */
#include "game/player/rules_registry.h"

#include "engine/scene/registry.h"
#include "game/player/ontrigger.h"

namespace game {

void register_rules_scripts(engine::ComponentRegistry& r) { r.add<ontrigger>("ontrigger"); }

}  // namespace game
