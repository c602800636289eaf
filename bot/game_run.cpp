/*
 * Plays a game with a Bot frame by frame while a GameWatcher turns what it sees into a GameRecord.
 * In each frame the bot sets its input, the engine runs, the bot looks at the outcome and the
 * watcher reads last. The watcher knows a new screen by its reference to an object of the old one
 * having gone empty; it then closes the night just played and may open another. The loop ends on
 * victory, game over, a fatal error or the time limit.
 */
#include "bot/game_run.h"

#include <cmath>
#include <utility>

#include "bot/bot.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/state/screens.h"
#include "game/state/shared_state.h"

namespace bot {

const char* end_name(NightRecord::End end) {
    switch (end) {
        case NightRecord::End::escape:
            return "escape";
        case NightRecord::End::capture:
            return "capture";
        case NightRecord::End::other:
            break;
    }
    return "other";
}

void GameWatcher::begin(engine::Engine& engine, std::uint32_t seed, int difficulty) {
    record_ = {};
    record_.seed = seed;
    record_.difficulty = difficulty;
    // The engine may have shown adverts before this game, so the record holds differences: 5
    // rewarded shows later less 3 here gives 2.
    ads_at_start_ = engine.ads.counts();
    marker_ = nullptr;
    in_night_ = caught_ = over_ = false;
    start_at_ = engine.time.now();
}

void GameWatcher::after_frame(engine::Engine& engine, const Bot& player) {
    engine::Scene* scene = engine.scene();
    if (scene && !scene->objects().empty() && !marker_) on_screen(engine, player);
    // caught_ latches, so caught_at keeps the position from the first frame of the capture;
    // without a Player object it stays at zero.
    if (in_night_ && !caught_ && game::shared::ontrigger.kassureb == 1) {
        caught_ = true;
        if (engine::Object* p = scene ? scene->find("Player") : nullptr) night_.caught_at = p->position();
    }
    // The totals are rewritten after every frame, so they are up to date however the loop stops,
    // even by stalling.
    const engine::AdCounts& ads = engine.ads.counts();
    record_.rewarded_adverts = ads.rewarded_shows - ads_at_start_.rewarded_shows;
    record_.interstitial_adverts = ads.interstitial_shows - ads_at_start_.interstitial_shows;
    record_.seconds = engine.time.now() - start_at_;
    if (!engine.fatal_error().empty()) {
        record_.error = engine.fatal_error();
        over_ = true;
    }
}

void GameWatcher::on_screen(engine::Engine& engine, const Bot& player) {
    marker_ = engine.scene()->objects().front().get();
    const std::string now_on = engine.screen();
    const double now = engine.time.now();
    // The old night is stored before a new one resets night_; a night still running when the game
    // stalls is not stored.
    if (in_night_) {
        in_night_ = false;
        night_.seconds = now - night_at_;
        night_.end = now_on == game::screen::voitnud ? NightRecord::End::escape
                     : now_on == game::screen::surnud && caught_ ? NightRecord::End::capture
                                                                 : NightRecord::End::other;
        // The bot clears these counts only in its next before_frame, when it begins another night,
        // so here they still belong to the old one.
        night_.hides = player.night().stats().hides;
        night_.burns = player.night().stats().burns;
        record_.nights.push_back(night_);
    }
    if (now_on == game::screen::mang) {
        in_night_ = true;
        caught_ = false;
        night_ = {};
        night_.day = static_cast<int>(std::lround(game::shared::ontrigger.mitmespaev));
        night_at_ = now;
    }
    if (now_on == game::screen::voitnud) {
        record_.escaped = true;
        over_ = true;
    }
    // The difficulty screen after a night: the game is over (the last night lost, or not bought).
    if (now_on == game::screen::difficultyscene && !record_.nights.empty()) {
        // A game also starts by way of this screen, so it means the end only with a night on
        // record.
        record_.game_over = true;
        over_ = true;
    }
}

GameRecord play_game(engine::Engine& engine, Bot& player, const GameOptions& options) {
    GameWatcher watcher;
    watcher.begin(engine, options.seed, options.difficulty);
    const double delta = 1.0 / options.fps;
    const double end = engine.time.now() + options.give_up_seconds;
    while (!watcher.over()) {
        // Tested after over(), so a game that ends on the very frame that reaches the limit does
        // not count as stalled.
        if (engine.time.now() >= end) {
            watcher.record().stalled = true;
            break;
        }
        player.before_frame(engine);
        engine.run_frame(delta);
        player.after_frame(engine);
        watcher.after_frame(engine, player);
    }
    return watcher.record();
}

engine::EngineConfig game_engine_config(std::uint32_t seed, const std::string& content_dir,
                                        const engine::AdSimulation& ads) {
    engine::EngineConfig config;
    config.headless = true;
    config.content_dir = content_dir;
    config.seed = seed;
    config.ads = ads;
    config.echo_log = false;
    return config;
}

GameRecord failed_game(const GameOptions& game, std::string error) {
    GameRecord record;
    record.seed = game.seed;
    record.difficulty = game.difficulty;
    record.error = std::move(error);
    return record;
}

GameRecord play_game(const GameOptions& options) {
    game::shared::reset_shared_state();
    engine::Engine engine(game_engine_config(options.seed, options.content_dir, options.ads));
    std::string error;
    if (!engine.open_screen_now(game::screen::intro, &error)) return failed_game(options, std::move(error));
    Bot player(options.difficulty);
    const GameRecord record = play_game(engine, player, options);
    game::shared::reset_shared_state();
    return record;
}

}  // namespace bot
