#include "game/hazards/hazards_registry.h"

#include <optional>
#include <variant>

#include "engine/scene/registry.h"
#include "game/hazards/InsetChild.h"
#include "game/hazards/InsetCollider.h"
#include "game/hazards/Insects.h"
#include "game/hazards/laser.h"
#include "game/hazards/laser2.h"

namespace game {

namespace {

// "enabled": false in a scene file leaves the behaviour switched off until a script switches it
// on; a swarm waits so for the player's entry into its trigger volume.
void add_enabled_field(engine::ComponentType& type) {
    engine::FieldInfo f;
    f.name = "enabled";
    f.expected = "true or false";
    f.load = [](engine::Component& c, const nlohmann::json& j, engine::ReferenceResolver&) {
        if (!j.is_boolean()) throw engine::SceneError{"expected true or false, found " + engine::detail::describe(j)};
        c.set_enabled(j.get<bool>());
    };
    f.read = [](const engine::Component& c) -> std::optional<engine::ToolValue> {
        return engine::ToolValue(c.enabled() ? 1.0 : 0.0);
    };
    f.write = [](engine::Component& c, const engine::ToolValue& v) {
        const double* d = std::get_if<double>(&v);
        if (!d) return false;
        c.set_enabled(*d != 0.0);
        return true;
    };
    type.fields.push_back(std::move(f));
}

}  // namespace

void register_hazard_scripts(engine::ComponentRegistry& r) {
    r.add<laser>("laser");
    r.add<laser2>("laser2");
    add_enabled_field(r.add<Insects>("Insects"));
    r.add<InsetChild>("InsetChild");
    r.add<InsetCollider>("InsetCollider");
}

}  // namespace game
