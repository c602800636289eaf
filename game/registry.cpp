#include "game/registry.h"

#include "engine/scene/engine_components.h"
#include "engine/scene/registry.h"

namespace game {

void register_all(engine::ComponentRegistry& r) {
    static bool done = false;
    if (done) return;
    done = true;
    engine::register_engine_components(r);
}

}  // namespace game
