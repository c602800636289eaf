/*
 * Runs one beam through contact callbacks, timed routines and a per-frame refresh. Callbacks and
 * routines write the shared lit flag and this beam's own kaskorbeb; update turns the lit flag into
 * mesh and hum, so a change made by one beam shows on the others too. A burn runs from enter to
 * exit, where the time inside becomes the length of aeglane, which then relights the kind.
 */
#include "game/hazards/laser.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "game/hazards/laser_common.h"
#include "game/state/shared_state.h"

namespace game {

using namespace laser_common;

void laser::fields(engine::Fields<laser>& f) {
    f.field("pohimangija", &laser::pohimangija)
        .field("korbeb", &laser::korbeb)
        .field("norm", &laser::norm)
        .field("alustatud", &laser::alustatud);
}

void laser::awake() {
    alustatud = false;
    // Dropping a pending request keeps the first update from adding a second sequence to the one
    // started below.
    shared::laser.algabuuesti = 0;
    set_mute(korbeb, true);
    set_mute(norm, false);
    start_routine(randomsekundid());
    kaskorbeb = false;
}

void laser::update() {
    auto& kind = shared::laser;
    if (kind.algabuuesti == 1) {
        kaskorbeb = false;
        kind.kaslaser1tootab = true;
        start_routine(randomsekundid());
        // Back to 0 at once, or each later frame would start another sequence.
        kind.algabuuesti = 0;
    }
    if (kind.kaslaser1tootab) {
        // During a burn the hum stays as the contact left it; without this test the next frame
        // would unmute it over the burning sound.
        if (!kaskorbeb) set_mute(norm, false);
        show_mesh(object(), true);
    } else {
        set_mute(norm, true);
        show_mesh(object(), false);
    }
}

engine::Routine laser::randomsekundid() {
    co_await engine::seconds(engine::random().range_float(1.0f, 7.0f));
    auto& kind = shared::laser;
    // The flags are read after the wait, so a sequence that runs out during a burn changes nothing
    // and only starts its successor.
    if (kind.kaslaser1tootab && !kaskorbeb) {
        kind.kaslaser1tootab = false;
    } else if (!kind.kaslaser1tootab && !kaskorbeb) {
        kind.kaslaser1tootab = true;
        activate_object_of(norm);
        set_mute(norm, false);
    }
    start_switching(*this);
}

engine::Routine laser::aeglane() {
    auto& kind = shared::laser;
    show_mesh(object(), false);
    // Any speed other than normal_speed also makes walks_normally false, so the marker is ignored
    // until the slow-down ends.
    shared::PlayerMoveController.speedMovements = slowed_speed;
    kaskorbeb = true;
    kind.kaslaser1tootab = false;
    co_await engine::seconds(kind.mitusekunditaeglane);
    shared::PlayerMoveController.speedMovements = normal_speed;
    kaskorbeb = false;
    kind.mitusekunditaeglane = 0;
    kind.kaslaser1tootab = true;
    show_mesh(object(), true);
    start_routine(randomsekundid());
    alustatud = false;
}

engine::Routine laser::koik() {
    co_await engine::seconds(2.0);
    kaskorbeb = false;
    shared::laser.kaslaser1tootab = true;
    start_routine(randomsekundid());
    alustatud = false;
}

void laser::on_trigger_enter(engine::Collider& other) {
    auto& kind = shared::laser;
    const std::string& name = other.object().name();
    if (name == "Player" && kind.kaslaser1tootab && !kaskorbeb) {
        starttime = static_cast<float>(engine::time().now());
        kaskorbeb = true;
        shared::enemychase.kuhulahed = 4;
        shared::ontrigger.misasi = 0;
        set_mute(norm, true);
        set_mute(korbeb, false);
    }
    if (name == "karukoht" && walks_normally() && !alustatud) {
        // koik begins with its wait, so the flags set below are not undone until 2 s later.
        start_routine(koik());
        kaskorbeb = true;
        kind.kaslaser1tootab = false;
        show_mesh(object(), false);
        if (auto* own = object().get_component<engine::AudioSource>()) own->set_enabled(false);
        alustatud = true;
    }
}

void laser::on_trigger_stay(engine::Collider& other) {
    auto& kind = shared::laser;
    const std::string& name = other.object().name();
    // The entry time is not stamped here: a beam that lights around a player already inside
    // burns at once, and the slow-down counts from the last real entry.
    if (name == "Player" && kind.kaslaser1tootab) {
        kaskorbeb = true;
        set_mute(norm, true);
        set_mute(korbeb, false);
    }
    // Repeats the hold while the marker is inside: if koik relights the kind after 2 s, the next
    // contact darkens it again.
    if (name == "karukoht" && walks_normally()) {
        kaskorbeb = true;
        kind.kaslaser1tootab = false;
    }
}

void laser::on_trigger_exit(engine::Collider& other) {
    auto& kind = shared::laser;
    const std::string& name = other.object().name();
    if (name == "Player" && kind.kaslaser1tootab && kaskorbeb) {
        shared::enemychase.kuhulahed = 4;
        set_mute(korbeb, true);
        // Must be stored before aeglane starts, which takes its wait from here: 2 s in the beam
        // give 20 s, 0.5 s give 10 and 4 s give 30.
        kind.mitusekunditaeglane = slowdown_seconds(static_cast<float>(engine::time().now()) - starttime);
        if (!alustatud) {
            start_routine(aeglane());
            alustatud = true;
        }
    }
    if (name == "karukoht" && walks_normally()) {
        show_mesh(object(), true);
        activate_object_of(norm);
        activate_object_of(korbeb);
        kaskorbeb = false;
        kind.kaslaser1tootab = true;
    }
}

}  // namespace game
