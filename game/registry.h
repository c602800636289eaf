#pragma once
// The one explicit list of everything the game registers: engine components, every script
// type, every screen and every shared variable.

namespace engine {
class ComponentRegistry;
}

namespace game {

// Safe to call more than once; registers on the first call only.
void register_all(engine::ComponentRegistry& registry);

}  // namespace game
