/*
 * Adds nine house behaviours to the engine's component registry, each class paired with a text
 * name.
 */
#include "game/house/house_registry.h"

#include "engine/scene/registry.h"
#include "game/house/BearMotion.h"
#include "game/house/enemychase.h"
#include "game/house/flickering.h"
#include "game/house/keldrikood.h"
#include "game/house/ohtlik2.h"
#include "game/house/ohtlik3.h"
#include "game/house/pealiigub.h"
#include "game/house/spawner.h"
#include "game/house/treiler.h"

namespace game {

void register_house_scripts(engine::ComponentRegistry& r) {
    // Each string equals its class name; a new script needs both its include above and a line
    // here.
    r.add<enemychase>("enemychase");
    r.add<spawner>("spawner");
    r.add<keldrikood>("keldrikood");
    r.add<ohtlik2>("ohtlik2");
    r.add<ohtlik3>("ohtlik3");
    r.add<treiler>("treiler");
    r.add<flickering>("flickering");
    r.add<pealiigub>("pealiigub");
    r.add<BearMotion>("BearMotion");
}

}  // namespace game
