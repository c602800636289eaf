#pragma once
// Registers the engine's own component types (widgets, sound, physics, navigation, ...).

namespace engine {

class ComponentRegistry;

void register_engine_components(ComponentRegistry& registry);

}  // namespace engine
