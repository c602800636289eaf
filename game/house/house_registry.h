#pragma once
// Registers the house's scripts: the bear, the item placement and the small house scripts.

namespace engine {
class ComponentRegistry;
}

namespace game {

void register_house_scripts(engine::ComponentRegistry& registry);

}  // namespace game
