// The house's fixtures: the rusty box and the three beds to hide in, the microwave and the
// kitchen cabinet to open, the padlock and the stick that bar the outer door, the light
// switch. Each click handler changes flags and positions; the per-frame pass keeps the effect
// going (holding the player in a hiding place, turning a door, keeping the stick loose).
//
// Beds (kumbvoodi, kasvoodiall), world positions:
//   bed  placed at when hiding      held at every frame       placed at when coming out
//   1    (10.707, 5.052, -18.032)   (10.8, 5.2, -17.9)        (8.953, 6.151, -17.991)
//   2    (8.043, 7.75, -22.061)     (8.043, 7.75, -22.061)    (10.13, 8.661, -21.84)
//   3    (8.043, 7.75, -19.02)      (8.043, 7.75, -18.81)     (10.13, 8.661, -19.02)
// Bed 1 also turns the player to (0, 0, 0); beds 2 and 3 keep the rotation.
//
// Progress across days: the padlock through shared lukkonpeal, the stick through shared
// kaspulkees and the stored key "kaspulkees". The rest starts afresh with every game screen.
// Hiding is refused once the bear's strike has begun (kassureb 1): pressed then, it carried
// the player hidden into the next night.

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/player/ontrigger.h"
#include "game/player/ontrigger_detail.h"
#include "game/state/shared_state.h"

namespace game {

using namespace rules;

// Rusty box.

void ontrigger::roosteskastopens() {
    if (shared::ontrigger.kassureb == 1) return;  // the bear's strike has begun: too late to hide
    shared::ontrigger.peidab = true;
    roosteskastis = 1;
}

// Out of the box the player faces along +x with the view tipped 4 degrees down. The tilt is
// the camera's own, under the body's turn: as a world rotation it would face the view along +z
// while the body walks along +x.
void ontrigger::kastisees() {
    shared::ontrigger.peidab = false;
    place(pohimangija, {17.74f, 3.614f, -23.63f}, {0.0f, 90.0f, 0.0f});
    if (engine::Object* camera = maincamera.get()) {
        camera->set_local_rotation(engine::from_euler_degrees({4.0f, 0.0f, 0.0f}));
        if (engine::Object* player = pohimangija.get()) keep_view(*player);
    }
    hide(kastistvalja);
    set_kinematic(pohimangijabody, false);
    roosteskastis = 0;
}

// Microwave: turns for 1.8 s from the first frame, then stays open.

void ontrigger::mikrolaine() {
    mikrokeerlebs = 1;
    mikronuppactive = 1;
    hide(mikrolahti);
}

engine::Routine ontrigger::mikrokas() {
    co_await engine::seconds(1.8);
    mikrokeerlebs = 0;
    mikronuppactive = 1;
}

// Kitchen cabinet: turns for 1.7 s from the first frame, then stays open. The press marks it
// opened at once, as the microwave's does: the zone's touch-continues runs in the physics step
// between the click and the per-frame pass, and would otherwise offer the button again (a
// second press swung the door on past open).

void ontrigger::kookika() {
    hide(koogikapplahti);
    kookike = 1;
    kookonkeerelnud = 1;
}

engine::Routine ontrigger::kookiusk() {
    co_await engine::seconds(1.7);
    kookike = 0;
}

// Padlock: the key need only be the last item offered, not carried.

void ontrigger::lukkpeal() {
    play(ukslahtilukk);
    shared::ontrigger.lukkonpeal = false;
    // Out of sight at once; the per-frame pass hides it from then on.
    if (engine::Object* button = rules::object_of(lukkmaha)) button->set_position({1000000.0f, 0.00001f, 0.00001f});
}

// Stick: knocked out for this day and the following ones.

void ontrigger::haamrigateed() {
    play(haamerkopsib);
    shared::ontrigger.kaspulkees = false;
    set_kinematic(pulk, false);
    hide(haamrigatoo);
    store(key::kaspulkees, 1);
}

// Lights: out for the rest of the day.

void ontrigger::tuledpolevad() {
    tuledpolevads = false;
    hide(laser1);
    hide(laserkaks);
    shared::PlayerMoveController.speedMovements = 2.5f;
    hide(shared::ontrigger.koodpeal);
    hide(tuledkustu);
    object().scene().settings.ambient = black;
}

// Beds.

void ontrigger::voodiallas() {
    auto& s = shared::ontrigger;
    if (s.kassureb == 1) return;  // the bear's strike has begun: too late to hide
    if (kumbvoodi == 1) {
        s.peidab = true;
        hide(voodialla);
        place(pohimangija, {10.707f, 5.052f, -18.032f}, {0.0f, 0.0f, 0.0f});
        s.kasvoodiall = 1;
        set_kinematic(maincamerabody, true);
    } else if (kumbvoodi == 2) {
        s.peidab = true;
        hide(voodialla);
        place(pohimangija, {8.043f, 7.75f, -22.061f});
        s.kasvoodiall = 2;
        set_kinematic(maincamerabody, true);
    } else if (kumbvoodi == 3) {
        s.peidab = true;
        hide(voodialla);
        s.kasvoodiall = 3;
        set_kinematic(maincamerabody, true);
        place(pohimangija, {8.043f, 7.75f, -19.02f});
    }
}

void ontrigger::voodiall() {
    auto& s = shared::ontrigger;
    engine::log("LOLSS");
    engine::Vec3 way_out;
    if (kumbvoodi == 1) {
        engine::log("LOL");
        way_out = {8.953f, 6.151f, -17.991f};
    } else if (kumbvoodi == 2) {
        way_out = {10.13f, 8.661f, -21.84f};
    } else if (kumbvoodi == 3) {
        way_out = {10.13f, 8.661f, -19.02f};
    } else {
        return;
    }
    s.peidab = false;
    place(pohimangija, way_out);
    s.kasvoodiall = 0;
    set_kinematic(maincamerabody, false);
    hide(voodialtvalja);
    kumbvoodi = 0;
}

}  // namespace game
