// The capture: the bear comes within reach (1.71) of a player who is not hidden.
//
//   frame / time         what happens
//   reach detected       kassureb 1; laser hidden, the bear's walking sound off, the
//                        flashlight's light off (grey ambient if the lights are out)
//   every frame after    the bear faces the camera and strikes (trigger "loob"), the camera
//                        turns to the bear, the player is pushed a little, the bear's and the
//                        player's scripts are switched off
//   strike state "karuloob" current: kohesurub starts
//   + 0.7 s              ambient black, the death sound
//   + 2.75 s             the day screen "surnud" is asked for; kassureb 0
//
// The capture runs only while no escape is under way (koikvaja 0); an escape that saw the
// bear come near still ends on the victory screen. The progress of the game (stick, padlock)
// is left as it is, so the next day starts with it.

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/player/ontrigger.h"
#include "game/player/ontrigger_detail.h"
#include "game/state/shared_state.h"

namespace game {

using namespace rules;

void ontrigger::capture_detected() {
    if (!tuledpolevads) object().scene().settings.ambient = grey;
    set_on(liigub, false);
    hide(laser1);
    hide(laserkaks);
    shared::ontrigger.kassureb = 1;
    set_flashlight_light(false);
    jubaoli = true;
}

void ontrigger::capture_in_progress() {
    hide(haameractive);
    engine::Object* bear = karu.get();
    if (bear)
        if (auto* sound = bear->get_component<engine::AudioSource>()) sound->set_enabled(false);
    if (auto* sound = component_on<engine::AudioSource>(bearaudiosource2)) sound->set_enabled(false);
    if (auto* sprite = object().get_component<engine::SpriteRenderer>()) sprite->set_enabled(false);
    stop(liigub);
    engine::Object* camera = maincamera.get();
    if (bear && camera) bear->look_at(camera->position());
    set_on(konnib, false);
    set_on(konnib1, false);
    hide(asimaha);
    if (bear) {
        if (auto* agent = bear->get_component<engine::NavAgent>()) agent->set_enabled(false);
        if (engine::Component* chase = find_by_type_in_children(*bear, "enemychase")) chase->set_enabled(false);
    }
    hide(laser1);
    hide(laserkaks);
    if (engine::Object* player = pohimangija.get())
        if (engine::Component* walk = find_by_type(*player, "PlayerMoveController")) walk->set_enabled(false);
    hide(joystick);
    if (bear) turn_camera_towards(bear->position(), 10.0f * engine::time().delta());
    if (engine::Object* player = pohimangija.get())
        player->translate(object().forward() * (engine::time().delta() * 0.2f));
    if (engine::Animator* strike = loob.get()) {
        strike->set_trigger("loob");
        if (strike->current_state_name() == "karuloob" && !esimenekord) {
            hide(asimaha);
            esimenekord = true;
            start_routine(kohesurub());
        }
    }
}

engine::Routine ontrigger::kohesurub() {
    if (jubamangis) co_return;
    jubamangis = true;
    co_await engine::seconds(0.7);
    hide(asimaha);
    object().scene().settings.ambient = black;
    play(surebs);
    co_await engine::seconds(2.75);
    engine::load_screen(screen::surnud);
    shared::ontrigger.kassureb = 0;
}

}  // namespace game
