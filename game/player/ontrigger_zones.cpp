// Trigger zones: the context buttons appear when the player comes near what they act on.
//
// The zone is told apart by the exact name of the other collider's object. Touch begins and
// touch continues (every physics step) apply the same rules, so a button its own click hid
// comes back on the next step while its condition holds; touch begins also tries the escape
// at the outer door. Position conditions are strict comparisons on the player's world
// position. Every other name is ignored.
//
//   name            offers             while
//   "valisuks"      lukkmaha           asikatte 1 (the key carried, or the last item offered)
//   "voti"          haameractive       nothing carried; asikatte = 1
//   "taskulamp"     haameractive       nothing carried; asikatte = 2
//   "haamer"        haameractive       nothing carried; asikatte = 3
//   "takistus"      haamrigatoo        asikatte 3
//   "nupp"          tuledkustu         z > -21.2
//   "voodi3"        voodialla          not under a bed, z > -23.6; kumbvoodi = 3
//   "voodi2"        voodialla          not under a bed, z > -23.6, x > 6.7; kumbvoodi = 2
//   "voodi1"        voodialla          not under a bed, x < 12.15, the upper laser's burn muted
//   "koogikapp2"    koogikapplahti     not yet opened
//   "mikro"         mikrolahti         not yet opened
//   "roosteskast"   roosteskastopen    z < -21.3
//
// Leaving a zone hides its button, except the outer door's (the per-frame pass hides it once
// the padlock is off) and the beds' while the player lies under one.

#include <string_view>

#include "engine/core/object.h"
#include "game/player/ontrigger.h"
#include "game/player/ontrigger_detail.h"
#include "game/state/shared_state.h"

namespace game {

using namespace rules;

void ontrigger::on_trigger_enter(engine::Collider& other) { touch(other, true); }

void ontrigger::on_trigger_stay(engine::Collider& other) { touch(other, false); }

void ontrigger::touch(engine::Collider& other, bool begins) {
    auto& s = shared::ontrigger;
    const std::string_view name = other.object().name();
    const engine::Vec3 p = pohimangija ? pohimangija->position() : engine::Vec3(0.0f);

    if (name == "valisuks") {
        if (begins) escape_trigger();
        if (asikatte == 1) show(lukkmaha);
    } else if (name == "voti") {
        if (!s.onkaes) {
            asikatte = 1;
            show(haameractive);
        }
    } else if (name == "taskulamp") {
        if (!s.onkaes) {
            asikatte = 2;
            show(haameractive);
        }
    } else if (name == "haamer") {
        if (!s.onkaes) {
            asikatte = 3;
            show(haameractive);
        }
    } else if (name == "takistus") {
        if (asikatte == 3) show(haamrigatoo);
    } else if (name == "nupp") {
        if (p.z > -21.2f) show(tuledkustu);
    } else if (name == "voodi3") {
        if (s.kasvoodiall == 0 && p.z > -23.6f) {
            kumbvoodi = 3;
            show(voodialla);
        }
    } else if (name == "voodi2") {
        if (s.kasvoodiall == 0 && p.z > -23.6f && p.x > 6.7f) {
            kumbvoodi = 2;
            show(voodialla);
        }
    } else if (name == "voodi1") {
        // Not while the upper laser burns the player: its burn sound is unmuted then.
        const engine::AudioSource* burn = laser2korbeb.get();
        const bool burning = burn && !burn->mute();
        if (s.kasvoodiall == 0 && p.x < 12.15f && !burning) {
            kumbvoodi = 1;
            show(voodialla);
        }
    } else if (name == "koogikapp2") {
        if (kookonkeerelnud == 0) show(koogikapplahti);
    } else if (name == "mikro") {
        if (mikronuppactive == 0) show(mikrolahti);
    } else if (name == "roosteskast") {
        if (p.z < -21.3f) show(roosteskastopen);
    }
}

void ontrigger::on_trigger_exit(engine::Collider& other) {
    const std::string_view name = other.object().name();
    if (name == "voti" || name == "taskulamp" || name == "haamer") {
        hide(haameractive);
    } else if (name == "takistus") {
        hide(haamrigatoo);
    } else if (name == "nupp") {
        hide(tuledkustu);
    } else if (name == "voodi1" || name == "voodi2" || name == "voodi3") {
        if (shared::ontrigger.kasvoodiall == 0) hide(voodialla);
    } else if (name == "koogikapp2") {
        hide(koogikapplahti);
    } else if (name == "mikro") {
        hide(mikrolahti);
    } else if (name == "roosteskast") {
        hide(roosteskastopen);
    }
}

}  // namespace game
