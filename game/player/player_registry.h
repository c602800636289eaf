#pragma once
// Registers the player's walking and look scripts.

namespace engine {
class ComponentRegistry;
}

namespace game {

void register_player_scripts(engine::ComponentRegistry& registry);

}  // namespace game
