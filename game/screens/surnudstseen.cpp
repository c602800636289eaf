/*
 * Drives the stretch between two nights from one shared day counter, on which both start and
 * update branch. At 6 the player's buttons decide, at 7 update starts the ending, and at other
 * values a timed routine leads on. The rewarded advert's callbacks and the watch button only raise
 * flags; update reads them, so showing the advert and granting the reward happen there. Each way
 * out is a routine that requests a screen and then writes the counter.
 */
#include "game/screens/surnudstseen.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "game/screens/game_settings.h"
#include "game/screens/screen_names.h"
#include "game/state/shared_state.h"

namespace game {

namespace {

// The counter as a whole number: the float only ever holds whole numbers. Short enough to
// stay in the string's own buffer, so the per-frame label costs no allocation.
std::string day_text(float counter) { return "Day  " + std::to_string(static_cast<long>(std::lround(counter))); }

}  // namespace

void surnudstseen::fields(engine::Fields<surnudstseen>& f) {
    f.field("paev", &surnudstseen::paev)
        .field("manglabi", &surnudstseen::manglabi)
        .field("bagaClick", &surnudstseen::bagaClick)
        .field("noAdButton", &surnudstseen::noAdButton)
        .field("showAdText", &surnudstseen::showAdText)
        .field("gameOverSevenDay", &surnudstseen::gameOverSevenDay);
}

void surnudstseen::start() {
    apply_stored_volume();

    // The adverts are held by this object's unique_ptr members, so they live past start and are
    // destroyed along with it. Their callbacks capture this.
    interstitial = engine::ads().create_interstitial(game_settings().interstitial_unit);
    interstitial->on_loaded = [this] { HandleOnAdLoaded(); };
    interstitial->on_failed_to_load = [this](const std::string& message) { HandleOnAdFailedToLoad(message); };
    // Requested only after the callbacks are set, so that an early result still reaches them. The
    // rewarded advert below follows the same order.
    interstitial->request();

    rewardedAd = engine::ads().create_rewarded(game_settings().rewarded_unit);
    rewardedAd->offer = game_settings().rewarded_offer;
    rewardedAd->on_rewarded = [this](const engine::Reward& reward) { HandleRewardBasedVideoRewarded(reward); };
    rewardedAd->on_closed = [this] { HandleRewardBasedVideoClosed(); };
    rewardedAd->request();

    if (engine::Button* b = bagaClick.get()) b->on_click.add_listener(this, &surnudstseen::ABagatClick);
    if (engine::Button* b = noAdButton.get()) b->on_click.add_listener(this, &surnudstseen::BulangiuClick);

    // Everything but the day label starts hidden; update shows what the counter calls for.
    set_shown(manglabi, false);
    set_shown(bagaClick, false);
    set_shown(noAdButton, false);
    set_shown(showAdText, false);
    set_shown(gameOverSevenDay, false);

    // The counter is a float but moves in whole steps, so comparing it with 6 and 7 is exact.
    const float day = shared::ontrigger.mitmespaev;
    // At 6 and 7 the timed start of the next night must not run, or it would cut off the offer or
    // the ending after 5 s.
    if (day != 6 && day != 7) start_routine(surnuds());
}

void surnudstseen::update() {
    const float day = shared::ontrigger.mitmespaev;
    if (day != 6 && interstitial->is_loaded()) interstitial->show();

    if (day == 6) {
        set_shown(paev, false);
        set_shown(bagaClick, true);
        set_shown(manglabi, true);
        set_shown(noAdButton, true);
        set_shown(showAdText, true);
    } else if (day == 7) {
        set_shown(gameOverSevenDay, true);
        set_shown(manglabi, false);
        set_shown(paev, false);
        clear_progress_keys();
        // One per frame: the first to finish loads the next screen, which ends the others.
        start_routine(lopp());
    }

    // The click only records the wish. The advert is shown on the first frame it is loaded, so a
    // click that comes too early is kept until then.
    if (showRewardAd && rewardedAd->is_loaded()) {
        showRewardAd = false;
        rewardedAd->show();
    }

    // Nothing happens until the advert has closed. With the reward earned, the next night starts;
    // without it only the close flag is cleared and the offer stays on screen.
    if (isAdClosed) {
        if (isRewarded) {
            start_routine(startNextDay());
            isRewarded = false;
        }
        isAdClosed = false;
    }

    set_text(paev, day_text(shared::ontrigger.mitmespaev));
}

void surnudstseen::ABagatClick() { showRewardAd = true; }

void surnudstseen::BulangiuClick() {
    clear_progress_keys();
    start_routine(goToDificultyScreen());
}

void surnudstseen::HandleRewardBasedVideoRewarded(const engine::Reward&) { isRewarded = true; }

void surnudstseen::HandleRewardBasedVideoClosed() { isAdClosed = true; }

void surnudstseen::HandleOnAdLoaded() { engine::log("HandleAdLoaded event received"); }

void surnudstseen::HandleOnAdFailedToLoad(const std::string& message) {
    engine::log("HandleFailedToReceiveAd event received with message: " + message);
}

// Counts the night that is about to start: from 5 the counter becomes 6, so the next visit to this
// screen makes the offer.
engine::Routine surnudstseen::surnuds() {
    co_await engine::seconds(5);
    engine::load_screen(screen::mang);
    shared::ontrigger.mitmespaev += 1;
}

// Reached through the offer, so the counter goes from 6 to 7 and the next visit here ends the
// game.
engine::Routine surnudstseen::startNextDay() {
    co_await engine::next_frame();
    engine::load_screen(screen::mang);
    shared::ontrigger.mitmespaev += 1;
}

engine::Routine surnudstseen::lopp() {
    co_await engine::seconds(5);
    engine::load_screen(screen::difficultyscene);
    shared::ontrigger.mitmespaev = 1;
}

// Ends in the same state as lopp, difficulty screen and counter at 1, but waits one frame instead
// of 5 s since the player asked for it.
engine::Routine surnudstseen::goToDificultyScreen() {
    co_await engine::next_frame();
    engine::load_screen(screen::difficultyscene);
    shared::ontrigger.mitmespaev = 1;
}

}  // namespace game
