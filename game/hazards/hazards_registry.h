#pragma once
// Registers the hazards' scripts: the laser traps and the insect swarm.

namespace engine {
class ComponentRegistry;
}

namespace game {

void register_hazard_scripts(engine::ComponentRegistry& registry);

}  // namespace game
