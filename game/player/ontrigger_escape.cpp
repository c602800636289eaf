// The escape through the outer door. With the lights out, the stick knocked out, the padlock
// off and the flashlight in hand, touching the door ("valisuks") starts it:
//
//   koikvaja  stage          every frame                                 left by
//   1         door opening   bear and player stilled, door turns 45°/s   ukslahti, 3.2 s
//   2         walking out    player eased to (5.7, y, -15), camera        jooksma, 1 s after arrival
//                            turns to kuhuvaatab
//   3         running off    bear placed behind, player eased towards     vaatab, 4 s after the player
//                            (-18, y, -15)                                comes within 5 of the end
//
// vaatab sets the game's progress back (the next game starts with the stick in, the padlock
// on and the lights on) and asks for the victory screen. jooksma and vaatab are started every
// frame while their condition holds; the first to end does the work, the change of screen
// ends the rest.

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/player/ontrigger.h"
#include "game/player/ontrigger_detail.h"
#include "game/state/shared_state.h"

namespace game {

using namespace rules;

namespace {

// The points the player is walked to, at their own height.
constexpr float walk_out_x = 5.7f, walk_out_z = -15.0f;
constexpr float run_off_x = -18.0f, run_off_z = -15.0f;

// Moves `o` the fraction `t` (limited to 0..1) of the way to `target`.
void ease_towards(engine::Object& o, engine::Vec3 target, float t) {
    engine::Vec3 p = o.position();
    o.set_position(p + (target - p) * std::clamp(t, 0.0f, 1.0f));
}

}  // namespace

void ontrigger::turn_camera_towards(engine::Vec3 target, float t) {
    engine::Object* camera = maincamera.get();
    if (!camera) return;
    engine::Vec3 direction = target - camera->position();
    if (glm::dot(direction, direction) < 1e-12f) return;
    engine::Quat aim = engine::look_rotation(direction);
    camera->set_rotation(engine::slerp(camera->rotation(), aim, std::clamp(t, 0.0f, 1.0f)));
}

void ontrigger::escape_trigger() {
    const auto& s = shared::ontrigger;
    const engine::Collider* collider = taskulampcollider.get();
    const engine::Rigidbody* body = taskulambibody.get();
    const bool flashlight_in_hand = collider && collider->is_trigger() && body && body->is_kinematic();
    if (tuledpolevads || s.kaspulkees || s.lukkonpeal || onalustatud || !flashlight_in_hand) return;
    koikvaja = 1;
    if (engine::Object* bear = karu.get()) {
        if (engine::Component* chase = find_by_type_in_children(*bear, "enemychase")) chase->set_enabled(false);
        if (auto* sound = bear->get_component<engine::AudioSource>()) sound->set_enabled(false);
    }
    if (auto* sound = component_on<engine::AudioSource>(bearaudiosource2)) sound->set_enabled(false);
    onalustatud = true;
}

void ontrigger::door_opening() {
    hide(haameractive);
    release_flashlight();
    shared::ontrigger.canmove = false;
    engine::Scene& scene = object().scene();
    scene.settings.ambient = grey;
    nupud_.clear();
    scene.find_all_with_tag("nupp", nupud_);
    for (engine::Object* o : nupud_) o->set_active(false);
    if (engine::Object* bear = karu.get()) {
        if (auto* sound = bear->get_component<engine::AudioSource>()) sound->set_enabled(false);
        if (auto* agent = bear->get_component<engine::NavAgent>()) agent->set_enabled(false);
    }
    set_on(uksjalg, false);
    set_on(teinejalg, false);
    if (auto* box = component_on<engine::BoxCollider>(karu)) box->set_enabled(false);
    stop(liigub);
    if (engine::Object* door = pogenemisuks.get(); door && pogenemisukskeerleb)
        door->rotate_around(pogenemisukskeerleb->position(), engine::up_axis, 45.0f * engine::time().delta());
    shared::ontrigger.nuudlopeta = 1;
    if (auto* sprite = object().get_component<engine::SpriteRenderer>()) sprite->set_enabled(false);
    hide(joystick);
    if (!onalustatud2) {
        start_routine(ukslahti());
        onalustatud2 = true;
    }
}

engine::Routine ontrigger::ukslahti() {
    engine::log("Ukslahti");
    playheartbeat();
    co_await engine::seconds(3.2);
    engine::log("koikvaja=2hakkabnuud");
    koikvaja = 2;
}

void ontrigger::playheartbeat() {
    if (onmanginud) return;
    onmanginud = true;
    play(heartbeat);
}

void ontrigger::walking_out() {
    engine::log("koikvaja == 2");
    engine::Object* player = pohimangija.get();
    if (!player) return;
    const float dt = engine::time().delta();
    ease_towards(*player, {walk_out_x, player->position().y, walk_out_z}, 0.55f * dt);
    if (kuhuvaatab) turn_camera_towards(kuhuvaatab->position(), 2.0f * dt);
    engine::Vec3 p = player->position();
    if (glm::distance(p, engine::Vec3(walk_out_x, p.y, walk_out_z)) < 0.2f) {
        engine::log("Jooksma");
        start_routine(jooksma());
    }
}

engine::Routine ontrigger::jooksma() {
    co_await engine::seconds(1.0);
    set_kinematic(pohimangijabody, true);
    if (auto* capsule = component_on<engine::CapsuleCollider>(pohimangija)) capsule->set_enabled(false);
    koikvaja = 3;
}

void ontrigger::running_off() {
    engine::Object* player = pohimangija.get();
    if (!player) return;
    if (engine::Object* bear = karu.get()) {
        bear->set_position({4.5f, 6.85f, -15.093f});
        bear->look_at(player->position());
    }
    ease_towards(*player, {run_off_x, player->position().y, run_off_z}, engine::time().delta());
    engine::Vec3 p = player->position();
    if (glm::distance(p, engine::Vec3(run_off_x, p.y, run_off_z)) < 5.0f) kohevaatab();
}

void ontrigger::kohevaatab() {
    engine::Object* bear = karu.get();
    if (bear) {
        bear->set_position({4.5f, 6.85f, -15.245f});
        if (pohimangija) bear->look_at(pohimangija->position());
        turn_camera_towards(bear->position(), 10.0f * engine::time().delta());
    }
    if (engine::Animator* wave = lopuslehvitab.get()) wave->set_bool("seisab", true);
    start_routine(vaatab());
}

engine::Routine ontrigger::vaatab() {
    co_await engine::seconds(4.0);
    reset_progress();
    engine::load_screen(screen::voitnud);
}

}  // namespace game
