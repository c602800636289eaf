#pragma once
// ontrigger: the rules of a night in the house. One instance lives on the game screen, on an
// object that travels with the player (a child of the player's rig, with a sensing collider,
// a sound source for the heartbeat and a sprite renderer). It hears the player's trigger
// zones, runs one pass of rules every frame, answers the context buttons and plays the escape
// and the capture.
//
// The methods are defined by concern, one file each:
//   ontrigger_setup.cpp     scene fields, creation step (awake), start step (start)
//   ontrigger_frame.cpp     the per-frame pass (update), 21 steps in a fixed order
//   ontrigger_zones.cpp     trigger zones: which button each zone offers or takes away
//   ontrigger_items.cpp     picking up and dropping the key, the flashlight and the hammer
//   ontrigger_fixtures.cpp  rusty box, beds, microwave, kitchen cabinet, padlock, stick, lights
//   ontrigger_escape.cpp    the escape through the outer door, in three stages
//   ontrigger_capture.cpp   the capture: the strike, the dark, the day screen
//
// Most handlers only set flags; the per-frame pass turns the flags into effects, so a click or
// a zone event shows its full effect at the next pass (the same frame, since clicks and
// physics come before update in the frame).
//
// State that outlives the screen is shared::ontrigger (game/state/shared_state.h); the fields
// at the bottom of this class start afresh with every game screen.
//
// The bear's `enemychase`, its agent and the player's `PlayerMoveController` are switched off
// through the engine by their registered type names, so that this file needs none of their
// headers.

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace game {

class ontrigger : public engine::Behaviour {
public:
    // Player, camera and screen.
    engine::Ref<engine::Object> pohimangija;            // the player: PlayerMoveController, capsule collider
    engine::Ref<engine::Rigidbody> pohimangijabody;     // held still in the rusty box and at the end of the escape
    engine::Ref<engine::Object> maincamera;
    engine::Ref<engine::Rigidbody> maincamerabody;      // held still under a bed
    engine::Ref<engine::Object> joystick;               // hidden at capture and escape
    engine::Ref<engine::Object> mask;                   // shown or hidden by the stored "ismaskon"

    // The bear.
    engine::Ref<engine::Object> karu;                   // sound source, agent, box collider, enemychase
    engine::Ref<engine::NavAgent> teddyagent;           // tuned by the chosen difficulty
    engine::Ref<engine::Object> bearaudiosource2;       // carries the bear's second sound source
    engine::Ref<engine::AudioSource> liigub;            // plays from the start of the night
    engine::Ref<engine::Animator> konnib;
    engine::Ref<engine::Animator> konnib1;
    engine::Ref<engine::Animator> uksjalg;
    engine::Ref<engine::Animator> teinejalg;
    engine::Ref<engine::Animator> loob;                 // trigger "loob" leads into the state "karuloob"
    engine::Ref<engine::Animator> lopuslehvitab;        // bool "seisab" at the end of the escape

    // Items, each with the empty object whose pose it takes in the hand.
    engine::Ref<engine::Object> pohivoti;               // the key, named "voti"
    engine::Ref<engine::Rigidbody> votibody;
    engine::Ref<engine::Collider> voticollider;
    engine::Ref<engine::Object> votikatte;
    engine::Ref<engine::Object> haamer;                 // the hammer, named "haamer"
    engine::Ref<engine::Rigidbody> haamerbody;
    engine::Ref<engine::Collider> haamercollider;
    engine::Ref<engine::Collider> haamer2collider;
    engine::Ref<engine::Object> kuhuliigub;
    engine::Ref<engine::Object> taskulamp;              // the flashlight, named "taskulamp"
    engine::Ref<engine::Rigidbody> taskulambibody;
    engine::Ref<engine::Collider> taskulampcollider;
    // The flashlight's light. Switching it hides or shows the light's object (and the Light
    // itself); a light on the flashlight's own object is only switched, never hidden with it.
    engine::Ref<engine::Light> taskulambilight;
    engine::Ref<engine::Object> taskukatte;
    engine::Ref<engine::Object> pulkise;                // the stick barring the outer door
    engine::Ref<engine::Rigidbody> pulk;                // its body: kinematic while it bars the door

    // Fixtures and hazards; the doors turn about the positions of their hinge objects.
    engine::Ref<engine::Object> koogiuks;
    engine::Ref<engine::Object> koogiukskeerleb;
    engine::Ref<engine::Object> mirkokaas;
    engine::Ref<engine::Object> mikrokeerleb;
    engine::Ref<engine::Object> pogenemisuks;
    engine::Ref<engine::Object> pogenemisukskeerleb;
    engine::Ref<engine::Object> kuhuvaatab;             // where the camera looks while walking out
    engine::Ref<engine::Object> laser1;                 // the lower-floor laser trap
    engine::Ref<engine::Object> laserkaks;              // the upper-floor laser trap

    // Sounds.
    engine::Ref<engine::AudioSource> ukslahtilukk;      // the padlock opens
    engine::Ref<engine::AudioSource> haamerkopsib;      // the hammer knocks the stick out
    engine::Ref<engine::AudioSource> asikukup;          // a dropped item lands
    engine::Ref<engine::AudioSource> surebs;            // death
    engine::Ref<engine::AudioSource> laser2korbeb;      // the upper laser's burn; only its mute is read

    // Context buttons, all hidden at start; each is shown by a zone or by the per-frame pass.
    engine::Ref<engine::Button> haameractive;           // pick up
    engine::Ref<engine::Button> asimaha;                // drop
    engine::Ref<engine::Button> lukkmaha;               // remove the padlock
    engine::Ref<engine::Button> haamrigatoo;            // knock the stick out
    engine::Ref<engine::Button> tuledkustu;             // lights out
    engine::Ref<engine::Button> voodialla;              // hide under the bed
    engine::Ref<engine::Button> voodialtvalja;          // come out from under the bed
    engine::Ref<engine::Button> roosteskastopen;        // get into the rusty box
    engine::Ref<engine::Button> kastistvalja;           // get out of the rusty box
    engine::Ref<engine::Button> mikrolahti;             // open the microwave
    engine::Ref<engine::Button> koogikapplahti;         // open the kitchen cabinet
    engine::Ref<engine::Button> kappi;                  // these three are only ever hidden
    engine::Ref<engine::Button> kapistvalja;
    engine::Ref<engine::Button> roostesuk3openas;

    static void fields(engine::Fields<ontrigger>& f);

    void awake() override;                              // the creation step
    void start() override;                              // the start step
    void update() override;                             // the per-frame pass
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

    // Button handlers.
    void haameraktiivseks();                            // pick up the item offered
    void dropitem();                                    // drop the item carried
    void lukkpeal();                                    // remove the padlock
    void haamrigateed();                                // knock the stick out
    void tuledpolevad();                                // lights out
    void voodiallas();                                  // hide under the bed offered
    void voodiall();                                    // come out from under the bed
    void roosteskastopens();                            // get into the rusty box
    void kastisees();                                   // get out of the rusty box
    void mikrolaine();                                  // open the microwave
    void kookika();                                     // open the kitchen cabinet

    // The end of the escape: the bear placed behind, the camera turned to it.
    void kohevaatab();
    // Plays the heartbeat, once per game screen.
    void playheartbeat();

    // State of the night (fresh with every game screen).
    float asikatte = 0;                 // item offered or carried: 0 none, 1 key, 2 flashlight, 3 hammer
    float kumbvoodi = 0;                // bed whose zone last offered hiding: 1..3, 0 none
    int roosteskastis = 0;              // 1 while the player is inside the rusty box
    int mikrokeerlebs = 0;              // 1 while the microwave door turns open
    int mikronuppactive = 0;            // 1 once the microwave has been opened
    int kookike = 0;                    // 1 while the kitchen cabinet door turns open
    int kookonkeerelnud = 0;            // 1 once the kitchen cabinet has been opened
    int koikvaja = 0;                   // escape stage: 0 none, 1 door opening, 2 walking out, 3 running off
    bool tuledpolevads = true;          // the house lights are on
    bool tehtud1 = false;               // the lower laser was switched on for this stay on its floor
    bool tehtud2 = false;               // the same for the upper laser
    bool onalustatud = false;           // the escape has been triggered
    bool onalustatud2 = false;          // the escape door sequence has been started
    bool jubaoli = false;               // the bear's reach has been detected
    bool esimenekord = false;           // the death sequence has been started
    bool jubamangis = false;            // the death sequence is past its guard
    bool onmanginud = false;            // the heartbeat has been played
    engine::Ref<engine::AudioSource> heartbeat;         // the sound source on this object

private:
    // The rules every zone event applies; `begins` adds the escape trigger at the outer door.
    void touch(engine::Collider& other, bool begins);

    // Escape (ontrigger_escape.cpp).
    void escape_trigger();
    void door_opening();                // per-frame stage 1
    void walking_out();                 // per-frame stage 2
    void running_off();                 // per-frame stage 3
    engine::Routine ukslahti();
    engine::Routine jooksma();
    engine::Routine vaatab();

    // Capture (ontrigger_capture.cpp).
    void capture_detected();
    void capture_in_progress();
    engine::Routine kohesurub();

    // Items and fixtures.
    engine::Routine viskabmaha();
    engine::Routine mikrokas();
    engine::Routine kookiusk();
    void release_flashlight();          // put it down where it is; the bear is not told
    void set_flashlight_light(bool on);

    // Sets the escape's progress back to a fresh game's: the stick in place, the padlock on,
    // the lights on, nothing dropped, no capture or escape under way, the stored keys cleared.
    // The first night of a game and the end of an escape both do this.
    void reset_progress();

    // Turns the camera towards `target` by the spherical fraction `t` of the way.
    void turn_camera_towards(engine::Vec3 target, float t);

    std::vector<engine::Object*> nupud_;  // reused buffer for the objects tagged "nupp"
};

}  // namespace game
