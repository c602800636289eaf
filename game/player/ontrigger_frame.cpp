// The per-frame pass: one run of the night's rules, every frame, in a fixed order. Each
// condition is tested when its step is reached, after the earlier steps of the same pass.
//
//   1      lights out: both lasers hidden
//   2, 3   lasers by floor, while the player walks at the normal speed
//   4-6    escape stages 3, 2, 1 (ontrigger_escape.cpp)
//   7, 8   capture in progress, capture detected (ontrigger_capture.cpp)
//   9-12   the stick and the padlock kept in their state, across days
//   13-16  held under a bed; the stick shown while it bars the door
//   17, 18 the drop button
//   19, 20 the kitchen cabinet and the microwave doors turning open
//   21     held inside the rusty box
//
// Buttons are shown and hidden every frame rather than on change; showing a shown button
// costs nothing.

#include "engine/core/engine.h"
#include "game/player/ontrigger.h"
#include "game/player/ontrigger_detail.h"
#include "game/state/shared_state.h"

namespace game {

using namespace rules;

namespace {

// The floors, as open bands of the player's height: standing exactly on a bound is outside.
bool on_upper_floor(float y) { return y > 5.1f && y < 7.0f; }
bool on_lower_floor(float y) { return y > 3.0f && y < 4.1f; }

// How fast the cabinet and the microwave doors turn open, degrees per second.
constexpr float door_turn_rate = 50.0f;

}  // namespace

void ontrigger::update() {
    auto& s = shared::ontrigger;
    const float dt = engine::time().delta();
    engine::Object* player = pohimangija.get();
    auto player_y = [player] { return player ? player->position().y : 0.0f; };
    auto normal_speed = [] { return shared::PlayerMoveController.speedMovements == 2.5f; };

    // 1
    if (!tuledpolevads) {
        hide(laser1);
        hide(laserkaks);
    }
    // 2: the upper laser restarts once each time the player comes up to its floor. While the
    // player is slowed by a burn neither branch runs, so both lasers keep their state.
    if (on_upper_floor(player_y()) && normal_speed() && !tehtud2) {
        tehtud2 = true;
        show(laserkaks);
        shared::laser2.nullid = 1;
    }
    if (!on_upper_floor(player_y()) && normal_speed()) {
        tehtud2 = false;
        hide(laserkaks);
    }
    // 3: the same for the lower laser.
    if (on_lower_floor(player_y()) && normal_speed() && !tehtud1) {
        tehtud1 = true;
        show(laser1);
        shared::laser.algabuuesti = 1;
    }
    if (!on_lower_floor(player_y()) && normal_speed()) {
        tehtud1 = false;
        hide(laser1);
    }
    // 4-6
    if (koikvaja == 3) running_off();
    if (koikvaja == 2) walking_out();
    if (koikvaja == 1) door_opening();
    // 7
    if (s.kassureb == 1 && koikvaja == 0) capture_in_progress();
    // 8
    if (player && karu && glm::distance(player->position(), karu->position()) < 1.71f && !s.peidab && !jubaoli)
        capture_detected();
    // 9-11: the stored key carries a knocked-out stick over to later days.
    if (s.kaspulkees) {
        set_kinematic(pulk, true);
        store(key::kaspulkees, 0);
        place(pulkise, stick_in_place);
    }
    if (stored(key::kaspulkees) == 1) {
        hide(haamrigatoo);
        set_kinematic(pulk, false);
        s.kaspulkees = false;
    }
    if (!s.kaspulkees) {
        hide(haamrigatoo);
        set_kinematic(pulk, false);
    }
    // 12
    if (!s.lukkonpeal) hide(lukkmaha);
    // 13-16: under a bed the player is held at the bed's point, undoing any push.
    if (s.kasvoodiall == 1) {
        show(voodialtvalja);
        hold_at(pohimangija, {10.8f, 5.2f, -17.9f});
    }
    if (s.kaspulkees) show(pulkise);
    if (s.kasvoodiall == 2) {
        show(voodialtvalja);
        hold_at(pohimangija, {8.043f, 7.75f, -22.061f});
    }
    if (s.kasvoodiall == 3) {
        show(voodialtvalja);
        hold_at(pohimangija, {8.043f, 7.75f, -18.81f});
    }
    // 17, 18: hiding or being caught stops the button from being shown, but does not hide it.
    if (s.onkaes && s.kassureb != 1 && !s.peidab) show(asimaha);
    if (!s.onkaes) hide(asimaha);
    // 19, 20: a new timed sequence each frame while the door turns; the first to end stops it.
    if (kookike == 1) {
        if (engine::Object* door = koogiuks.get(); door && koogiukskeerleb)
            door->rotate_around(koogiukskeerleb->position(), engine::up_axis, door_turn_rate * dt);
        kookonkeerelnud = 1;
        start_routine(kookiusk());
    }
    if (mikrokeerlebs == 1) {
        if (engine::Object* door = mirkokaas.get(); door && mikrokeerleb)
            door->rotate_around(mikrokeerleb->position(), engine::up_axis, door_turn_rate * dt);
        start_routine(mikrokas());
    }
    // 21
    if (roosteskastis == 1) {
        show(kastistvalja);
        hide(roosteskastopen);
        place(pohimangija, {15.7f, 3.206f, -23.63f}, {0.0f, 90.0f, 0.0f});
        set_kinematic(pohimangijabody, true);
    }
}

}  // namespace game
