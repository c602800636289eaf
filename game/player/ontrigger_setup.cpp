// The night's setup: the scene fields, the creation step and the start step.
//
// Creation (awake, when the game screen is created): stored volume and mask, the first-day
// reset, the fresh state of the night (the player free, not hidden) and the bear's agent tuned
// to the chosen difficulty.
// Start (before the first frame): walking speed, the bear's walking sound, the "kood" object,
// the flashlight's light off, and every context button hidden and bound to its handler.

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/player/ontrigger.h"
#include "game/player/ontrigger_detail.h"
#include "game/state/shared_state.h"

namespace game {

using namespace rules;

void ontrigger::fields(engine::Fields<ontrigger>& f) {
    f.field("pohimangija", &ontrigger::pohimangija)
        .field("pohimangijabody", &ontrigger::pohimangijabody)
        .field("maincamera", &ontrigger::maincamera)
        .field("maincamerabody", &ontrigger::maincamerabody)
        .field("joystick", &ontrigger::joystick)
        .field("mask", &ontrigger::mask)
        .field("karu", &ontrigger::karu)
        .field("teddyagent", &ontrigger::teddyagent)
        .field("bearaudiosource2", &ontrigger::bearaudiosource2)
        .field("liigub", &ontrigger::liigub)
        .field("konnib", &ontrigger::konnib)
        .field("konnib1", &ontrigger::konnib1)
        .field("uksjalg", &ontrigger::uksjalg)
        .field("teinejalg", &ontrigger::teinejalg)
        .field("loob", &ontrigger::loob)
        .field("lopuslehvitab", &ontrigger::lopuslehvitab)
        .field("pohivoti", &ontrigger::pohivoti)
        .field("votibody", &ontrigger::votibody)
        .field("voticollider", &ontrigger::voticollider)
        .field("votikatte", &ontrigger::votikatte)
        .field("haamer", &ontrigger::haamer)
        .field("haamerbody", &ontrigger::haamerbody)
        .field("haamercollider", &ontrigger::haamercollider)
        .field("haamer2collider", &ontrigger::haamer2collider)
        .field("kuhuliigub", &ontrigger::kuhuliigub)
        .field("taskulamp", &ontrigger::taskulamp)
        .field("taskulambibody", &ontrigger::taskulambibody)
        .field("taskulampcollider", &ontrigger::taskulampcollider)
        .field("taskulambilight", &ontrigger::taskulambilight)
        .field("taskukatte", &ontrigger::taskukatte)
        .field("pulkise", &ontrigger::pulkise)
        .field("pulk", &ontrigger::pulk)
        .field("koogiuks", &ontrigger::koogiuks)
        .field("koogiukskeerleb", &ontrigger::koogiukskeerleb)
        .field("mirkokaas", &ontrigger::mirkokaas)
        .field("mikrokeerleb", &ontrigger::mikrokeerleb)
        .field("pogenemisuks", &ontrigger::pogenemisuks)
        .field("pogenemisukskeerleb", &ontrigger::pogenemisukskeerleb)
        .field("kuhuvaatab", &ontrigger::kuhuvaatab)
        .field("laser1", &ontrigger::laser1)
        .field("laserkaks", &ontrigger::laserkaks)
        .field("ukslahtilukk", &ontrigger::ukslahtilukk)
        .field("haamerkopsib", &ontrigger::haamerkopsib)
        .field("asikukup", &ontrigger::asikukup)
        .field("surebs", &ontrigger::surebs)
        .field("laser2korbeb", &ontrigger::laser2korbeb)
        .field("haameractive", &ontrigger::haameractive)
        .field("asimaha", &ontrigger::asimaha)
        .field("lukkmaha", &ontrigger::lukkmaha)
        .field("haamrigatoo", &ontrigger::haamrigatoo)
        .field("tuledkustu", &ontrigger::tuledkustu)
        .field("voodialla", &ontrigger::voodialla)
        .field("voodialtvalja", &ontrigger::voodialtvalja)
        .field("roosteskastopen", &ontrigger::roosteskastopen)
        .field("kastistvalja", &ontrigger::kastistvalja)
        .field("mikrolahti", &ontrigger::mikrolahti)
        .field("koogikapplahti", &ontrigger::koogikapplahti)
        .field("kappi", &ontrigger::kappi)
        .field("kapistvalja", &ontrigger::kapistvalja)
        .field("roostesuk3openas", &ontrigger::roostesuk3openas)
        // The state of the night, so that tools can watch it (ontrigger#koikvaja).
        .field("asikatte", &ontrigger::asikatte)
        .field("kumbvoodi", &ontrigger::kumbvoodi)
        .field("roosteskastis", &ontrigger::roosteskastis)
        .field("mikrokeerlebs", &ontrigger::mikrokeerlebs)
        .field("mikronuppactive", &ontrigger::mikronuppactive)
        .field("kookike", &ontrigger::kookike)
        .field("kookonkeerelnud", &ontrigger::kookonkeerelnud)
        .field("koikvaja", &ontrigger::koikvaja)
        .field("tuledpolevads", &ontrigger::tuledpolevads)
        .field("tehtud1", &ontrigger::tehtud1)
        .field("tehtud2", &ontrigger::tehtud2)
        .field("onalustatud", &ontrigger::onalustatud)
        .field("onalustatud2", &ontrigger::onalustatud2)
        .field("jubaoli", &ontrigger::jubaoli)
        .field("esimenekord", &ontrigger::esimenekord)
        .field("jubamangis", &ontrigger::jubamangis)
        .field("onmanginud", &ontrigger::onmanginud);
}

void ontrigger::awake() {
    auto& s = shared::ontrigger;

    if (auto* bear2 = component_on<engine::AudioSource>(bearaudiosource2)) bear2->set_enabled(true);
    apply_stored_volume();
    if (std::optional<bool> shown = stored_mask_shown()) {
        if (*shown)
            show(mask);
        else
            hide(mask);
    }
    onalustatud = false;
    onalustatud2 = false;
    show(laser1);

    // The first-day reset: a new game begins with the stick in place, the padlock on and the
    // lights on. The day screen raises the counter in the same step in which it asks for the
    // house, so the first night of a game (the day screen showed "Day 1") starts here with the
    // counter at 2; 1 is a house opened straight away, before any day screen. Later nights of
    // the same game come with 3 or more and keep the progress of the earlier ones.
    if (s.mitmespaev == 1 || s.mitmespaev == 2) reset_progress();

    onmanginud = false;
    // The player starts the night free: hiding is shared state and outlives the screen, so a
    // night that ended with the player hidden would start them under a bed or in the box.
    s.peidab = false;
    s.kasvoodiall = 0;
    s.canmove = true;
    asikatte = 0;
    s.onkaes = false;
    heartbeat = object().get_component<engine::AudioSource>();
    esimenekord = false;
    koikvaja = 0;
    s.nuudlopeta = 0;
    jubamangis = false;
    jubaoli = false;

    // Only the speed lasts the night: the bear's own rule sets acceleration and turning again
    // every frame. No difficulty chosen leaves the agent as the scene built it.
    if (engine::NavAgent* agent = teddyagent.get()) {
        switch (shared::hardscene.midavajutab) {
            case 1:
                agent->acceleration = 1;
                agent->angular_speed = 50;
                agent->speed = 1.5f;
                break;
            case 2:
                agent->acceleration = 12;
                agent->angular_speed = 150;
                agent->speed = 2.5f;
                break;
            case 3:
                agent->acceleration = 12;
                agent->angular_speed = 200;
                agent->speed = 3;
                break;
            default:
                break;
        }
    }
}

void ontrigger::reset_progress() {
    auto& s = shared::ontrigger;
    s.kassureb = 0;
    tuledpolevads = true;
    s.lukkonpeal = true;
    s.misasi = 0;
    s.nuudlopeta = 0;
    koikvaja = 0;
    s.kaspulkees = true;
    set_kinematic(pulk, true);
    place(pulkise, stick_in_place);
    clear_progress_keys();
}

void ontrigger::start() {
    shared::PlayerMoveController.speedMovements = 2.5f;
    play(liigub);
    shared::ontrigger.koodpeal = object().scene().find_with_tag("kood");
    set_flashlight_light(false);

    struct Binding {
        engine::Ref<engine::Button>& button;
        void (ontrigger::*handler)();
    };
    const Binding bindings[] = {
        {haameractive, &ontrigger::haameraktiivseks}, {asimaha, &ontrigger::dropitem},
        {lukkmaha, &ontrigger::lukkpeal},             {haamrigatoo, &ontrigger::haamrigateed},
        {tuledkustu, &ontrigger::tuledpolevad},       {voodialla, &ontrigger::voodiallas},
        {voodialtvalja, &ontrigger::voodiall},        {roosteskastopen, &ontrigger::roosteskastopens},
        {kastistvalja, &ontrigger::kastisees},        {mikrolahti, &ontrigger::mikrolaine},
        {koogikapplahti, &ontrigger::kookika},
    };
    for (const Binding& b : bindings) {
        hide(b.button);
        if (engine::Button* button = b.button.get()) button->on_click.add_listener(this, b.handler);
    }
    hide(kappi);
    hide(kapistvalja);
    hide(roostesuk3openas);
}

}  // namespace game
