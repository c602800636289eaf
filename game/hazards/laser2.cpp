/*
 * Runs one beam of a kind whose lit and burning flags both live in shared::laser2. Contacts set or
 * clear the two flags, timed routines release them again, and each beam's update redraws its mesh
 * and hum from them. Leaving a burn stores the slow-down's length in the same shared state;
 * aeglane reads it there, waits, restores the player's speed and lights the kind.
 */
#include "game/hazards/laser2.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "game/hazards/laser_common.h"
#include "game/state/shared_state.h"

namespace game {

using namespace laser_common;

void laser2::fields(engine::Fields<laser2>& f) {
    f.field("pohimangija", &laser2::pohimangija).field("korbeb", &laser2::korbeb).field("norm", &laser2::norm);
}

void laser2::start() {
    alustatud = false;
    shared::laser2.nullid = 0;
    set_mute(korbeb, true);
    set_mute(norm, false);
    // The sequence opens with a wait of at least 1 s, so clearing the burning flag after this call
    // is still in time.
    start_routine(randomsekundid());
    shared::laser2.kaskorbeb = false;
}

void laser2::update() {
    auto& kind = shared::laser2;
    // One beam answers for the whole kind: both flags it restores are shared, and nullid back at 0
    // keeps other beams and later frames from adding sequences.
    if (kind.nullid == 1) {
        kind.kaskorbeb = false;
        kind.kaslaser1tootab = true;
        start_routine(randomsekundid());
        kind.nullid = 0;
    }
    if (kind.kaslaser1tootab) {
        if (!kind.kaskorbeb) set_mute(norm, false);
        show_mesh(object(), true);
    } else {
        set_mute(norm, true);
        show_mesh(object(), false);
    }
}

engine::Routine laser2::randomsekundid() {
    co_await engine::seconds(engine::random().range_float(1.0f, 7.0f));
    auto& kind = shared::laser2;
    if (kind.kaslaser1tootab && !kind.kaskorbeb) {
        // The else below matters: as a separate test it would see the kind just darkened and light
        // it again at once.
        kind.kaslaser1tootab = false;
    } else if (!kind.kaslaser1tootab && !kind.kaskorbeb) {
        kind.kaslaser1tootab = true;
        set_mute(norm, false);
    }
    // Runs whether or not the state flipped, so the chain of sequences outlives a burn or a hold.
    start_switching(*this);
}

engine::Routine laser2::aeglane() {
    auto& kind = shared::laser2;
    show_mesh(object(), false);
    // The speed is shared with the other kind of beam, so a slow-down begun here makes the marker
    // pass unnoticed there as well.
    shared::PlayerMoveController.speedMovements = slowed_speed;
    kind.kaskorbeb = true;
    kind.kaslaser1tootab = false;
    co_await engine::seconds(kind.mitusekunditaeglane);
    shared::PlayerMoveController.speedMovements = normal_speed;
    kind.kaskorbeb = false;
    // Cleared only after the wait has used it; the next burn writes a new length on exit.
    kind.mitusekunditaeglane = 0;
    kind.kaslaser1tootab = true;
    show_mesh(object(), true);
    start_routine(randomsekundid());
    alustatud = false;
}

engine::Routine laser2::koik() {
    co_await engine::seconds(2.0);
    // The kind stays as it is; a dark kind lights at the next switch of a sequence.
    shared::laser2.kaskorbeb = false;
    start_routine(randomsekundid());
    alustatud = false;
}

void laser2::on_trigger_enter(engine::Collider& other) {
    auto& kind = shared::laser2;
    const std::string& name = other.object().name();
    if (name == "Player" && kind.kaslaser1tootab && !kind.kaskorbeb) {
        starttime = static_cast<float>(engine::time().now());
        kind.kaskorbeb = true;
        shared::enemychase.kuhulahed = 4;
        shared::ontrigger.misasi = 0;
        set_mute(norm, true);
        set_mute(korbeb, false);
    }
    if (name == "karukoht" && walks_normally() && !alustatud) {
        // Starting koik first is harmless to the flags below, because it touches them only after
        // its wait.
        start_routine(koik());
        kind.kaskorbeb = true;
        kind.kaslaser1tootab = false;
        alustatud = true;
    }
}

void laser2::on_trigger_stay(engine::Collider& other) {
    auto& kind = shared::laser2;
    const std::string& name = other.object().name();
    // The entry time is not stamped here: a beam that lights around a player already inside
    // burns at once, and the slow-down counts from the last real entry.
    if (name == "Player" && kind.kaslaser1tootab) {
        kind.kaskorbeb = true;
        set_mute(norm, true);
        set_mute(korbeb, false);
    }
    // Sets the hold anew on each contact report, so a pause that ends with the marker still inside
    // does not free the kind for long.
    if (name == "karukoht" && walks_normally()) {
        kind.kaskorbeb = true;
        kind.kaslaser1tootab = false;
    }
}

void laser2::on_trigger_exit(engine::Collider& other) {
    auto& kind = shared::laser2;
    const std::string& name = other.object().name();
    if (name == "Player" && kind.kaslaser1tootab && kind.kaskorbeb) {
        shared::enemychase.kuhulahed = 4;
        set_mute(korbeb, true);
        kind.mitusekunditaeglane = slowdown_seconds(static_cast<float>(engine::time().now()) - starttime);
        // Allows one slow-down or marker pause per beam at a time; the routine itself clears the
        // flag as its last step.
        if (!alustatud) {
            start_routine(aeglane());
            alustatud = true;
        }
    }
    if (name == "karukoht" && walks_normally()) {
        show_mesh(object(), true);
        activate_object_of(norm);
        activate_object_of(korbeb);
        kind.kaskorbeb = false;
        kind.kaslaser1tootab = true;
    }
}

}  // namespace game
