/*
 * Counts down through two methods that call each other: uksekund waits a second and calls sailabi,
 * which lowers the count and starts uksekund again. update only shows the count and leaves the
 * screen once it reaches 0.
 */
#include "game/screens/adscene.h"

#include <string>

#include "engine/core/engine.h"
#include "game/screens/game_settings.h"
#include "game/screens/screen_names.h"

namespace game {

void adscene::fields(engine::Fields<adscene>& f) {
    f.field("mitusekunditjargi", &adscene::mitusekunditjargi)
        .field("mitusekundit", &adscene::mitusekundit)
        .field("justvahetus", &adscene::justvahetus)
        .field("downloadentist", &adscene::downloadentist);
}

void adscene::start() {
    justvahetus = false;
    mitusekunditjargi = 5;
    start_routine(uksekund());
    if (engine::Button* b = downloadentist.get()) b->on_click.add_listener(this, &adscene::downloader);
}

void adscene::update() {
    set_text(mitusekundit, std::to_string(mitusekunditjargi));
    if (mitusekunditjargi == 0) engine::load_screen(screen::opetustseen);
}

// Lowers the count by one and starts the next wait. From 5, the count reaches 0 after five waits;
// the sixth finds it outside 1 to 5 and the chain ends.
void adscene::sailabi() {
    if (!justvahetus && mitusekunditjargi >= 1 && mitusekunditjargi <= 5) {
        mitusekunditjargi -= 1;
        justvahetus = true;
        start_routine(uksekund());
    }
}

void adscene::downloader() { engine::links().open(game_settings().link_store); }

engine::Routine adscene::uksekund() {
    co_await engine::seconds(1);
    // Must be cleared before the call below, as sailabi does nothing while it is set and the
    // countdown would stop.
    justvahetus = false;
    sailabi();
}

}  // namespace game
