/*
 * Applies the stored volume, requests an advert and starts a timed routine that loads the menu
 * without looking at the advert.
 */
#include "game/screens/voidustseen.h"

#include "engine/core/engine.h"
#include "game/screens/game_settings.h"
#include "game/screens/screen_names.h"

namespace game {

void voidustseen::start() {
    apply_stored_volume();
    // Kept in a member so that the advert outlives start.
    interstitial = engine::ads().create_interstitial(game_settings().test_interstitial_unit);
    interstitial->request();
    start_routine(lolo());
}

engine::Routine voidustseen::lolo() {
    co_await engine::seconds(4);
    engine::load_screen(screen::avascene);
}

}  // namespace game
