#pragma once
// Registers the engine's state components: Animator, the render components (Light,
// MeshRenderer, SpriteRenderer, Camera) and the touch Joystick.

namespace engine {

class ComponentRegistry;

void register_state_components(ComponentRegistry& registry);

}  // namespace engine
