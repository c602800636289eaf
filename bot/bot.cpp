#include "bot/bot.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/state/screens.h"

namespace bot {

namespace {

constexpr int tap_finger = 8;
// A player reads a screen before pressing on it, and presses again if nothing happened.
constexpr double read_time = 0.6;
constexpr double press_again = 2.0;

}  // namespace

void Bot::before_frame(engine::Engine& engine) {
    engine::Scene* scene = engine.scene();
    if (!scene || scene->objects().empty()) return;
    if (!marker_) on_screen(engine);
    if (screen_ == game::screen::mang)
        night_.before_frame(engine);
    else
        pass_screen(engine);
}

void Bot::after_frame(engine::Engine& engine) {
    if (screen_ == game::screen::mang && marker_) night_.after_frame(engine);
}

void Bot::let_go(engine::Engine& engine) {
    if (screen_ == game::screen::mang && marker_) night_.let_go(engine);
}

void Bot::on_screen(engine::Engine& engine) {
    marker_ = engine.scene()->objects().front().get();
    screen_ = engine.screen();
    screen_at_ = engine.time.now();
    pressed_at_ = -1e9;
    // A victory, or a new choice of difficulty, begins a new game: the padlock and the stick
    // are back in place.
    if (screen_ == game::screen::voitnud || screen_ == game::screen::difficultyscene) memory_ = {};
    if (screen_ == game::screen::mang) night_.begin(engine, memory_);
}

void Bot::pass_screen(engine::Engine& engine) {
    const double now = engine.time.now();
    if (now - screen_at_ < read_time || now - pressed_at_ < press_again || engine.ads.is_showing()) return;
    const char* button = nullptr;
    if (screen_ == game::screen::avascene) button = "mangu";
    if (screen_ == game::screen::opetustseen) button = "lahedmangu";
    if (screen_ == game::screen::difficultyscene) button = difficulty_name(difficulty_);
    if (screen_ == game::screen::settings) button = "tagasi";
    // The day screen offers a last night for a rewarded advert: watch it.
    if (screen_ == game::screen::surnud && button_shown(engine, "bagaClick")) button = "bagaClick";
    if (!button || !press_button(engine, button, tap_finger)) return;
    pressed_at_ = now;
}

}  // namespace bot
