#pragma once
// Scene files: JSON (comments allowed) that lists a screen's objects.
//
//   {
//     "settings": {"ambient": [0.2, 0.2, 0.25]},
//     "objects": [
//       {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
//         {"name": "mangu", "tag": "", "active": true,
//          "components": [
//            {"type": "RectTransform", "anchor_min": [0.5, 0.5], "size": [400, 120]},
//            {"type": "Image", "color": [0.1, 0.1, 0.1, 0.8]},
//            {"type": "Button"}],
//          "children": [...]}]},
//       {"name": "Player", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
//        "scale": [1, 1, 1], "components": [{"type": "avastseen", "mangu": "Canvas/mangu"}]}
//     ]
//   }
//
// Object keys: name (required), tag, active, position, rotation (degrees about x, y, z),
// scale, components, children. A component names its type and sets any of its fields, and
// "enabled": false starts it switched off until a script switches it on; anything else is
// refused. Siblings never share a name. References name an object by path from the root, or
// by its name when no other object of the screen has it. Children nest at most 64 levels deep.
// A bad file is refused whole with its name, the object, the component, the field and what
// was expected; nothing of it is left half-wired.

#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Scene;
class Object;

struct LoadResult {
    bool ok = true;
    std::string error;
};

// Creates the file's objects in `scene` (which should be empty), wires their fields, and runs
// awake and on_enable in file order. `file_label` names the file in messages.
LoadResult load_scene(Scene& scene, const std::string& text, const std::string& file_label);
LoadResult load_scene_file(Scene& scene, const std::string& path);

// Creates a copy of `source` (and its children) from its description in the loaded scene
// file, under `parent` or at the root, and runs its awake at once. References inside the copied
// subtree point at the copy. Null if the object did not come from a file.
Object* instantiate(Scene& scene, const Object& source, Object* parent = nullptr);

}  // namespace engine
