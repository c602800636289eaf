#include "engine/render/render_list.h"

#include <algorithm>

#include "engine/core/lists.h"

namespace engine {

namespace {
template <typename T>
bool add_to(std::vector<T*>& list, Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) {
        list.push_back(t);
        return true;
    }
    return false;
}

template <typename T>
bool remove_from(std::vector<T*>& list, Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) {
        erase_once(list, t);
        return true;
    }
    return false;
}
}  // namespace

void RenderList::on_component_added(Component& c) {
    add_to(meshes, c) || add_to(lights, c) || add_to(sprites, c) || add_to(cameras, c);
}

void RenderList::on_component_removed(Component& c) {
    remove_from(meshes, c) || remove_from(lights, c) || remove_from(sprites, c) || remove_from(cameras, c);
}

Camera* RenderList::main_camera() const {
    for (Camera* c : cameras)
        if (c->is_active_and_enabled()) return c;
    return nullptr;
}

}  // namespace engine
