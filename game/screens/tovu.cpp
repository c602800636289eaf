/*
 * Starts one timed routine for the sound and the change of screen, while update moves the title
 * each frame on its own.
 */
#include "game/screens/tovu.h"

#include "engine/core/engine.h"
#include "game/screens/screen_names.h"

namespace game {

void tovu::fields(engine::Fields<tovu>& f) { f.field("tovus", &tovu::tovus).field("tovsi", &tovu::tovsi); }

void tovu::start() { start_routine(tovusi()); }

void tovu::update() {
    // Away from the camera at 500 units a second.
    if (engine::Text* t = tovus.get()) t->object().translate({0.0f, 0.0f, -500.0f * engine::time().delta()});
}

// The second wait counts from the sound, so the menu is requested at 1.5 + 0.5 = 2 s.
engine::Routine tovu::tovusi() {
    co_await engine::seconds(1.5);
    if (engine::AudioSource* s = tovsi.get()) s->play();
    co_await engine::seconds(0.5);
    engine::load_screen(screen::avascene);
}

}  // namespace game
