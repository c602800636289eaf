#pragma once
// A laser beam of the second kind (the upper floor). It works as `laser` (laser.h), with these
// differences:
//   - initialisation runs in start, just before the beam's first frame;
//   - the burning flag is one for the whole kind (shared::laser2.kaskorbeb): while the player
//     burns in any beam of this kind, no switching sequence of the kind changes it;
//   - random switching that lights the kind only unmutes the hum (it does not activate the
//     hum's object);
//   - the marker entering neither hides the mesh at once (the next frame does, the kind being
//     dark) nor disables the beam object's own sound;
//   - the end of the marker pause leaves the kind dark; the next switch of a sequence lights it.
// Its restart request is shared::laser2.nullid.

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/scene/registry.h"

namespace game {

class laser2 : public engine::Behaviour {
public:
    engine::Ref<engine::Object> pohimangija;       // the player; kept for the scene's wiring
    engine::Ref<engine::AudioSource> korbeb;       // burning sound, audible while the player burns
    engine::Ref<engine::AudioSource> norm;         // the hum, audible while the kind is lit

    static void fields(engine::Fields<laser2>& f);

    void start() override;
    void update() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

    engine::Routine randomsekundid();              // waits 1..7 s, flips the kind, starts another
    engine::Routine aeglane();                     // the slow-down after a burn
    engine::Routine koik();                        // the marker's 2 s pause

private:

    float starttime = 0.0f;                        // game clock at the last entry into the lit beam
    bool alustatud = false;                        // a slow-down or marker pause of this beam runs
};

}  // namespace game
