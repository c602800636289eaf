#include "engine/render/render_list.h"

#include <algorithm>

#include "engine/core/lists.h"

namespace engine {


// A component goes in the list of the first of its kinds.
void RenderList::on_component_added(Component& c) {
    const Kinds::Set kinds = kinds_.of(c);
    if (kinds & Kinds::bit<MeshRenderer>())
        meshes.push_back(&static_cast<MeshRenderer&>(c));
    else if (kinds & Kinds::bit<Light>())
        lights.push_back(&static_cast<Light&>(c));
    else if (kinds & Kinds::bit<SpriteRenderer>())
        sprites.push_back(&static_cast<SpriteRenderer&>(c));
    else if (kinds & Kinds::bit<Camera>())
        cameras.push_back(&static_cast<Camera&>(c));
}

void RenderList::on_component_removed(Component& c) {
    const Kinds::Set kinds = kinds_.of(c);
    if (kinds & Kinds::bit<MeshRenderer>())
        erase_once(meshes, &static_cast<MeshRenderer&>(c));
    else if (kinds & Kinds::bit<Light>())
        erase_once(lights, &static_cast<Light&>(c));
    else if (kinds & Kinds::bit<SpriteRenderer>())
        erase_once(sprites, &static_cast<SpriteRenderer&>(c));
    else if (kinds & Kinds::bit<Camera>())
        erase_once(cameras, &static_cast<Camera&>(c));
}

Camera* RenderList::main_camera() const {
    for (Camera* c : cameras)
        if (c->is_active_and_enabled()) return c;
    return nullptr;
}

}  // namespace engine
