#pragma once
// Registers the rules of a night (ontrigger).

namespace engine {
class ComponentRegistry;
}

namespace game {

void register_rules_scripts(engine::ComponentRegistry& registry);

}  // namespace game
