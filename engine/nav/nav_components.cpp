/*
 * Describes the two navigation components to a ComponentRegistry, pairing each field's name with
 * the member that holds it. Most fields are plain members; the partition and the crowd size also
 * carry a check, a function that returns an empty string to accept a value or a message saying
 * what was expected. The partition travels as text, so one name table serves its getter, setter
 * and check.
 */
#include "engine/nav/nav_components.h"

#include <iterator>
#include <string>

#include "engine/nav/nav.h"
#include "engine/scene/checked_field.h"
#include "engine/scene/registry.h"

namespace engine {

namespace {

// Indexed by the value of NavPartition and searched to get that value back, so the order must
// match the enumerators. A new name must also go into the message in a_partition.
constexpr const char* partition_names[] = {"watershed", "monotone", "layers"};

const char* name_of(NavPartition p) { return partition_names[static_cast<int>(p)]; }

// Matches the exact spelling, case included; out is written only on a match, so an unknown name
// leaves the caller's value as it was.
bool partition_named(const std::string& name, NavPartition& out) {
    for (std::size_t i = 0; i < std::size(partition_names); ++i)
        if (name == partition_names[i]) {
            out = static_cast<NavPartition>(i);
            return true;
        }
    return false;
}

detail::Check<std::string> a_partition() {
    return [](const std::string& name, const nlohmann::json*) -> std::string {
        NavPartition p;
        if (partition_named(name, p)) return {};
        return "expected \"watershed\", \"monotone\" or \"layers\", found \"" + name + "\"";
    };
}

// NavWorld::build passes max_agents to dtCrowd::init, which allocates its agents up front, so this
// also bounds that memory.
constexpr int most_agents = 1024;

// Both ends are allowed: 1 and 1024 pass, 0 and 1025 give the message. It quotes the JSON value
// when there is one, otherwise n.
detail::Check<int> a_crowd_size() {
    return [](const int& n, const nlohmann::json* j) -> std::string {
        if (n >= 1 && n <= most_agents) return {};
        return "expected a number of agents from 1 to " + std::to_string(most_agents) + ", found " +
               (j ? j->dump() : std::to_string(n));
    };
}

}  // namespace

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
        ComponentType& t = r.add<S>("NavMeshSettings");
        Fields<S> f(t);
        // The type is spelled out because &S::cell_size is a float NavMeshParams::*, which has to
        // convert to a pointer to a member of S.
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
        // The setter ignores the result of partition_named: a bad name keeps the old partition,
        // and a_partition supplies the message.
        t.fields.push_back(detail::property<S, std::string>(
            "partition", [](const S& s) { return std::string(name_of(s.partition)); },
            [](S& s, const std::string& name) { partition_named(name, s.partition); }, a_partition()));
        t.fields.push_back(detail::checked<S, int>("max_agents", &S::max_agents, a_crowd_size()));
    }
}

}  // namespace engine
