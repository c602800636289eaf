#pragma once
// What the two kinds of laser trap share: the walking speeds and small helpers on their sounds.

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/render/render_components.h"
#include "game/state/shared_state.h"

namespace game::laser_common {

// The player walks normally only at exactly this speed; anything else is the slow-down.
constexpr float normal_speed = 2.5f;
constexpr float slowed_speed = 1.7f;

inline bool walks_normally() { return shared::PlayerMoveController.speedMovements == normal_speed; }

inline void set_mute(const engine::Ref<engine::AudioSource>& source, bool mute) {
    if (engine::AudioSource* s = source.get()) s->set_mute(mute);
}

inline void activate_object_of(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.get()) s->object().set_active(true);
}

// The beam's mesh, on the trap's own object, shown or hidden.
inline void show_mesh(engine::Object& beam, bool shown) {
    if (auto* mesh = beam.get_component<engine::MeshRenderer>()) mesh->set_enabled(shown);
}

// Starts one more switching sequence on `beam`. A sequence starts its successor through here:
// clang reads a coroutine that names itself as endless recursion, though the call only creates
// the next sequence, which runs from the next wait on.
template <typename Beam>
void start_switching(Beam& beam) {
    beam.start_routine(beam.randomsekundid());
}

// Seconds the player stays slowed after `seconds_in_beam` in a beam: ten times as long,
// from 10 to 30.
inline float slowdown_seconds(float seconds_in_beam) {
    float slowed = seconds_in_beam * 10.0f;
    if (slowed > 30.0f) slowed = 30.0f;
    if (slowed < 10.0f) slowed = 10.0f;
    return slowed;
}

}  // namespace game::laser_common
