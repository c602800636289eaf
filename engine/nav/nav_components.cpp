#include "engine/nav/nav_components.h"

#include "engine/nav/nav.h"
#include "engine/scene/registry.h"

namespace engine {

void register_nav_components(ComponentRegistry& r) {
    {
        Fields<NavAgent> f(r.add<NavAgent>("NavAgent"));
        f.field("speed", &NavAgent::speed)
            .field("acceleration", &NavAgent::acceleration)
            .field("angular_speed", &NavAgent::angular_speed)
            .field("stopping_distance", &NavAgent::stopping_distance)
            .field("base_offset", &NavAgent::base_offset)
            .field("auto_braking", &NavAgent::auto_braking)
            .field("radius", &NavAgent::radius)
            .field("height", &NavAgent::height);
    }
    {
        // The members live in NavMeshParams; the field list names them on the component.
        using S = NavMeshSettings;
        Fields<S> f(r.add<S>("NavMeshSettings"));
        f.field<float>("cell_size", &S::cell_size)
            .field<float>("cell_height", &S::cell_height)
            .field<float>("agent_height", &S::agent_height)
            .field<float>("agent_radius", &S::agent_radius)
            .field<float>("agent_max_climb", &S::agent_max_climb)
            .field<float>("agent_max_slope", &S::agent_max_slope)
            .field<float>("min_region_size", &S::min_region_size)
            .field<float>("merge_region_size", &S::merge_region_size)
            .field<float>("edge_max_length", &S::edge_max_length)
            .field<float>("edge_max_error", &S::edge_max_error)
            .field<float>("detail_sample_distance", &S::detail_sample_distance)
            .field<float>("detail_sample_max_error", &S::detail_sample_max_error);
    }
}

}  // namespace engine
