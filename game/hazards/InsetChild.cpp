/*
 * Moves one insect by turning it gradually towards a target and stepping it along the way it
 * faces, so its path curves. update picks targets by the swarm's Mode and raises idleAnim on
 * arrival; fixed_update passes that to the animator, and the tag of the animator's current state
 * in turn pauses wandering in update.
 */
#include "game/hazards/InsetChild.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/hazards/Insects.h"

namespace game {

void InsetChild::fields(engine::Fields<InsetChild>& f) {
    f.field("_Insects", &InsetChild::_Insects)
        .field("SpeedRotate", &InsetChild::SpeedRotate)
        .field("DistanceStop", &InsetChild::DistanceStop)
        .field("NameParametrIdle", &InsetChild::NameParametrIdle)
        .field("TagAnimationIdle", &InsetChild::TagAnimationIdle)
        .field("_Animator", &InsetChild::_Animator);
}

engine::Vec3 InsetChild::random_point(const Insects& swarm) const {
    float x = engine::random().range_float(swarm.MinX, swarm.MaxX);
    float z = engine::random().range_float(swarm.MinZ, swarm.MaxZ);
    // Takes the insect's own height, so the target asks for no climb.
    return {x, object().position().y, z};
}

bool InsetChild::steer(const Insects& swarm, engine::Vec3 target) {
    engine::Object& o = object();
    const float dt = engine::time().delta();
    // Insects made by the swarm stand at the root, where the local pose is the world pose and
    // needs no walk through parents.
    const bool root = o.parent() == nullptr;
    engine::Vec3 position = root ? o.local_position() : o.position();
    engine::Quat wanted = engine::look_rotation(target - position, engine::up_axis);
    // SpeedRotate * dt is the share of the remaining turn made this frame: 3 at 0.02 s turns 6
    // percent of the way.
    engine::Quat facing = engine::slerp(root ? o.local_rotation() : o.rotation(), wanted, SpeedRotate * dt);
    position += (facing * engine::forward_axis) * (swarm.SpeedMove * dt);
    if (root) {
        o.set_local_rotation(facing);                 // slerp hands back a unit quaternion
        o.set_local_position(position);
    } else {
        o.set_rotation(facing);
        o.set_position(position);
    }
    // Measured after the step, so true means the insect now stands within DistanceStop.
    return glm::distance(target, position) <= DistanceStop;
}

void InsetChild::update() {
    // A request lasts only until the next update, unless that one arrives as well.
    idleAnim = 0;
    const engine::Animator* animator = _Animator.get();
    ASI.tag = animator ? &animator->current_state_tag() : nullptr;
    const Insects* swarm = _Insects.get();
    if (!swarm) return;

    if (!ASI.IsTag(TagAnimationIdle) && (swarm->Mode == 0 || swarm->Mode == 2)) {
        // Makes a later switch to shuttling draw two new end points.
        mode2 = 0;
        if (Mode == 0) {
            PosTarg = random_point(*swarm);
            Mode = 1;
        }
        if (Mode == 1 && steer(*swarm, PosTarg)) {
            idleAnim = 1;
            // The next update that wanders draws a new point.
            Mode = 0;
        }
    }

    if (swarm->Mode == 1) {
        if (mode2 == 0) {
            ZapStartPos = random_point(*swarm);
            ZapEndPos = random_point(*swarm);
            mode2 = 1;
        }
        if (mode2 == 1 && steer(*swarm, ZapStartPos)) mode2 = 2;
        // Not an else: on reaching ZapStartPos the leg to ZapEndPos begins in the same update,
        // while the way back waits for the next.
        if (mode2 == 2 && steer(*swarm, ZapEndPos)) mode2 = 1;
    }
}

void InsetChild::fixed_update() {
    engine::Animator* animator = _Animator.get();
    if (!animator) return;
    // The request is handed over at every step. Writing the value the parameter already holds
    // changes nothing, so the parameter is looked up by name once and compared by its place.
    const auto& parameters = animator->parameters();
    const auto i = static_cast<std::size_t>(idle_parameter);
    // The remembered place is trusted only while it is in range and still has the right name and
    // type; otherwise the list is searched again, and the last match wins.
    if (idle_parameter < 0 || i >= parameters.size() || parameters[i].name != NameParametrIdle ||
        parameters[i].type != engine::Animator::ParameterType::integer) {
        idle_parameter = -1;
        for (std::size_t k = 0; k < parameters.size(); ++k)
            if (parameters[k].name == NameParametrIdle && parameters[k].type == engine::Animator::ParameterType::integer)
                idle_parameter = static_cast<int>(k);
    }
    if (idle_parameter >= 0 && parameters[static_cast<std::size_t>(idle_parameter)].value == idleAnim) return;
    // Also reached when no integer parameter matched, so the call by name is then made at every
    // step.
    animator->set_integer(NameParametrIdle, idleAnim);
}

}  // namespace game
