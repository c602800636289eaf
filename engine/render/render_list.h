#pragma once
// The renderer's view of a scene: every light, mesh, sprite and camera of the screen, kept as
// components are added and removed, so that drawing a frame walks these lists instead of
// every object. One per scene, added with the physics and navigation worlds; headless it
// only keeps its lists.

#include <vector>

#include "engine/core/component_kinds.h"
#include "engine/core/scene.h"
#include "engine/render/render_components.h"

namespace engine {

class RenderList : public SceneModule {
public:
    std::vector<MeshRenderer*> meshes;         // in creation order
    std::vector<SpriteRenderer*> sprites;
    std::vector<Light*> lights;
    std::vector<Camera*> cameras;

    void on_component_added(Component& component) override;
    void on_component_removed(Component& component) override;

    // The camera a frame is seen through: the first enabled one on an active object, or null.
    Camera* main_camera() const;

private:
    using Kinds = ComponentKinds<MeshRenderer, Light, SpriteRenderer, Camera>;
    template <typename F>
    void with_list_of(Component& c, F&& f);
    Kinds kinds_;
};

}  // namespace engine
