#pragma once
// A laser beam of the first kind (the lower floor). All beams of this kind share one lit/dark
// state (shared::laser.kaslaser1tootab), which random switching sequences flip every 1 to 7 s.
// A player who walks into a lit beam burns: the hum is muted, the burning sound unmuted and the
// bear sent after the player. On leaving, the player walks at 1.7 instead of 2.5 for ten times
// the seconds spent inside (10 to 30 s) and the kind goes dark meanwhile. The bear's marker
// "karukoht" holds the kind dark while it passes through, as long as the player is not slowed.
//
// The beam's mesh is the MeshRenderer on the beam's own object; showing and hiding it switches
// that renderer. Sounds are only muted, unmuted, activated or disabled here; the scene keeps
// them looping. The trigger volume is never switched off, so a dark beam still hears contacts.
//
// Switching sequences are never stopped by this script: initialisation, every restart request
// and the end of every slow-down or marker pause add one more, so a beam switches more and
// more often until its object is deactivated, which ends them all.
//
//   state     kaslaser1tootab  kaskorbeb  shows
//   lit       true             clear      mesh, hum
//   dark      false            clear      nothing
//   burning   true             set        mesh, burning sound
//   slowed    false            set        nothing; aeglane waits, the player walks at 1.7
//   held      false            set        nothing; the marker is inside or koik waits
//
// kaskorbeb belongs to each beam: another beam's sequences can still darken the kind while the
// player burns in this one, and leaving a dark beam then starts no slow-down.

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/scene/registry.h"

namespace game {

class laser : public engine::Behaviour {
public:
    engine::Ref<engine::Object> pohimangija;       // the player; kept for the scene's wiring
    engine::Ref<engine::AudioSource> korbeb;       // burning sound, audible while the player burns
    engine::Ref<engine::AudioSource> norm;         // the hum, audible while the kind is lit
    bool alustatud = false;                        // a slow-down or marker pause of this beam runs

    static void fields(engine::Fields<laser>& f);

    void awake() override;
    void update() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

    engine::Routine randomsekundid();              // waits 1..7 s, flips the kind, starts another
    engine::Routine aeglane();                     // the slow-down after a burn
    engine::Routine koik();                        // the marker's 2 s pause

private:

    bool kaskorbeb = false;                        // burning, slowed or held: switching leaves it alone
    float starttime = 0.0f;                        // game clock at the last entry into the lit beam
};

}  // namespace game
