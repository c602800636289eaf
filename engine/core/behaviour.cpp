/*
 * Connects a script to its scene: routines are registered under the behaviour's own pointer, by
 * which stop_all_routines later ends them, and enabled changes are passed on.
 */
#include "engine/core/behaviour.h"

#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {

void Behaviour::start_routine(Routine routine) {
    if (routine.is_done()) return;             // it finished before its first wait
    object().scene().routines().add(routine.release(), this);
}

void Behaviour::stop_all_routines() { object().scene().routines().end_owned_by(this); }

void Behaviour::on_enabled_changed() { object().scene().behaviour_enabled_changed(*this); }

}  // namespace engine
