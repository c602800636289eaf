/*
 * Runs two things side by side from start: update moves the logo each frame, while a timed routine
 * plays the sound and then loads the next screen.
 */
#include "game/screens/Animation.h"

#include "engine/core/engine.h"
#include "game/screens/screen_names.h"

namespace game {

void Animation::fields(engine::Fields<Animation>& f) {
    f.field("hsLogo", &Animation::hsLogo).field("audioSource", &Animation::audioSource);
}

void Animation::start() {
    engine::ads().initialize([] {});
    start_routine(loadNewScrene());
}

// Scaling by the frame time keeps the speed independent of the frame rate: a frame of 0.02 s moves
// the logo 10 units.
void Animation::update() {
    // Away from the camera at 500 units a second.
    if (engine::Image* i = hsLogo.get()) i->object().translate({0.0f, 0.0f, -500.0f * engine::time().delta()});
}

// The waits add up: 1.5 s to the sound, then 1.3 s more to the load at 2.8 s.
engine::Routine Animation::loadNewScrene() {
    co_await engine::seconds(1.5);
    if (engine::AudioSource* s = audioSource.get()) s->play();
    co_await engine::seconds(1.3);
    engine::load_screen(screen::avascene);
}

}  // namespace game
