// The carried items: the key (asikatte 1), the flashlight (2) and the hammer (3), one at a
// time.
//
// Lying in the house an item has solid colliders and a free body. Picked up, its colliders
// become triggers, its body kinematic, and it hangs under the parent of this script's object
// at its hand anchor's pose, so that it moves with the player. Dropped, it falls from where
// it was held; a second later the landing sound plays, and unless the bear is chasing the
// player (kuhulahed 4) the bear is sent to it (misasi).
//
//   state              onkaes  asikatte            buttons
//   nothing near       false   0 or last offered   -
//   offered (zone)     false   1, 2, 3             haameractive
//   carried            true    1, 2, 3             asimaha (per-frame pass)
//   just dropped       false   0                   - ; the sound 1 s later

#include "engine/core/engine.h"
#include "game/player/ontrigger.h"
#include "game/player/ontrigger_detail.h"
#include "game/state/shared_state.h"

namespace game {

using namespace rules;

namespace {

// Hangs `item` under `hand_parent` keeping its world pose, then gives it the anchor's world
// rotation.
void hang(engine::Object* item, engine::Object* hand_parent, const engine::Object* anchor) {
    if (!item) return;
    item->attach_to(hand_parent);
    if (anchor) item->set_rotation(anchor->rotation());
}

void move_to(engine::Object* item, const engine::Object* anchor) {
    if (item && anchor) item->set_position(anchor->position());
}

}  // namespace

void ontrigger::set_flashlight_light(bool on) {
    engine::Light* light = taskulambilight.get();
    if (!light) return;
    light->set_enabled(on);
    if (&light->object() != taskulamp.get()) light->object().set_active(on);
}

void ontrigger::haameraktiivseks() {
    auto& s = shared::ontrigger;
    engine::Object* hand_parent = object().parent();
    // Each branch needs nothing carried and carries something, so at most one runs.
    if (asikatte == 3 && !s.onkaes) {
        set_trigger(haamer2collider, true);
        set_trigger(haamercollider, true);
        set_kinematic(haamerbody, true);
        move_to(haamer.get(), kuhuliigub.get());
        s.onkaes = true;
        hang(haamer.get(), hand_parent, kuhuliigub.get());
        hide(haameractive);
    }
    if (asikatte == 1 && !s.onkaes) {
        set_kinematic(votibody, true);
        set_trigger(voticollider, true);
        s.onkaes = true;
        move_to(pohivoti.get(), votikatte.get());
        hang(pohivoti.get(), hand_parent, votikatte.get());
        hide(haameractive);
    }
    if (asikatte == 2 && !s.onkaes) {
        set_trigger(taskulampcollider, true);
        s.onkaes = true;
        set_flashlight_light(true);
        set_kinematic(taskulambibody, true);
        move_to(taskulamp.get(), taskukatte.get());
        hang(taskulamp.get(), hand_parent, taskukatte.get());
        hide(haameractive);
    }
}

void ontrigger::dropitem() {
    auto& s = shared::ontrigger;
    // Nothing is let go while hiding, although the button may still be shown. While the bear
    // chases the player (kuhulahed 4) it is not sent to the item.
    if (asikatte == 3 && !s.peidab) {
        if (shared::enemychase.kuhulahed != 4) s.misasi = 3;
        set_trigger(haamer2collider, false);
        set_trigger(haamercollider, false);
        set_kinematic(haamerbody, false);
        if (engine::Object* o = haamer.get()) o->detach();
        asikatte = 0;
        s.onkaes = false;
        start_routine(viskabmaha());
    }
    if (asikatte == 2 && !s.peidab) {
        if (shared::enemychase.kuhulahed != 4) s.misasi = 2;
        set_flashlight_light(false);
        set_kinematic(taskulambibody, false);
        if (engine::Object* o = taskulamp.get()) o->detach();
        set_trigger(taskulampcollider, false);
        asikatte = 0;
        s.onkaes = false;
        start_routine(viskabmaha());
    }
    if (asikatte == 1 && !s.peidab) {
        if (shared::enemychase.kuhulahed != 4) s.misasi = 1;
        set_trigger(voticollider, false);
        set_kinematic(votibody, false);
        if (engine::Object* o = pohivoti.get()) o->detach();
        asikatte = 0;
        s.onkaes = false;
        start_routine(viskabmaha());
    }
}

// The flashlight is put down where it is, without telling the bear (the escape's first stage).
void ontrigger::release_flashlight() {
    set_flashlight_light(false);
    set_kinematic(taskulambibody, false);
    if (engine::Object* o = taskulamp.get()) o->detach();
    set_trigger(taskulampcollider, false);
    asikatte = 0;
    shared::ontrigger.onkaes = false;
}

engine::Routine ontrigger::viskabmaha() {
    co_await engine::seconds(1.0);
    play(asikukup);
}

}  // namespace game
