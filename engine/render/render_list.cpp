#include "engine/render/render_list.h"

#include "engine/core/lists.h"

namespace engine {

// A component belongs to the list of the first of its kinds: `f(list, component)` with that
// list and the component as its class, or no call for a component of none of them.
template <typename F>
void RenderList::with_list_of(Component& c, F&& f) {
    const Kinds::Set kinds = kinds_.of(c);
    if (kinds & Kinds::bit<MeshRenderer>())
        f(meshes, &static_cast<MeshRenderer&>(c));
    else if (kinds & Kinds::bit<Light>())
        f(lights, &static_cast<Light&>(c));
    else if (kinds & Kinds::bit<SpriteRenderer>())
        f(sprites, &static_cast<SpriteRenderer&>(c));
    else if (kinds & Kinds::bit<Camera>())
        f(cameras, &static_cast<Camera&>(c));
}

void RenderList::on_component_added(Component& c) {
    with_list_of(c, [](auto& list, auto* component) { list.push_back(component); });
}

void RenderList::on_component_removed(Component& c) {
    with_list_of(c, [](auto& list, auto* component) { erase_once(list, component); });
}

Camera* RenderList::main_camera() const {
    for (Camera* c : cameras)
        if (c->is_active_and_enabled()) return c;
    return nullptr;
}

}  // namespace engine
