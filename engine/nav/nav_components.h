#pragma once
// Registers the navigation component types: "NavAgent" and "NavMeshSettings".

namespace engine {

class ComponentRegistry;

void register_nav_components(ComponentRegistry& registry);

}  // namespace engine
