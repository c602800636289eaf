#pragma once
// Whole games played by the built-in player, and the record of each: how every night ended,
// how long it took, where the bear caught the player, the adverts shown. The record is kept by
// a watcher beside the player, which may read the game's state (the day counter, the moment of
// a capture): the player itself never does.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ads/ads.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Object;
}  // namespace engine

namespace bot {

class Bot;

struct NightRecord {
    enum class End { escape, capture, other };
    int day = 0;           // the day counter the night was played with (2 for the first night)
    double seconds = 0.0;  // game time on the game screen
    End end = End::other;
    engine::Vec3 caught_at{0.0f};  // the player's position as the bear reached it (captures)
    int hides = 0;
    int burns = 0;
};

struct GameRecord {
    std::uint32_t seed = 0;
    int difficulty = 0;
    std::vector<NightRecord> nights;
    bool escaped = false;    // the game ended on the victory screen
    bool game_over = false;  // the nights ran out (or the last one was not bought)
    bool stalled = false;    // neither happened within the time allowed
    int rewarded_adverts = 0;
    int interstitial_adverts = 0;
    double seconds = 0.0;  // game time, all screens
    std::string error;     // a screen that failed to load
};

const char* end_name(NightRecord::End end);

// Watches a game frame by frame and writes its record.
class GameWatcher {
public:
    void begin(engine::Engine& engine, std::uint32_t seed, int difficulty);
    // After every frame; `player` gives the night's counts.
    void after_frame(engine::Engine& engine, const Bot& player);
    bool over() const { return over_; }
    const GameRecord& record() const { return record_; }
    GameRecord& record() { return record_; }

private:
    void on_screen(engine::Engine& engine, const Bot& player);

    GameRecord record_;
    engine::AdCounts ads_at_start_;
    engine::Ref<engine::Object> marker_;
    bool in_night_ = false;
    bool caught_ = false;
    double night_at_ = 0.0, start_at_ = 0.0;
    NightRecord night_;
    bool over_ = false;
};

struct GameOptions {
    std::uint32_t seed = 1;
    int difficulty = 2;
    int fps = 60;
    double give_up_seconds = 1800.0;  // game time after which a game counts as stalled
    std::string content_dir;           // empty: the source tree's content/
    engine::AdSimulation ads;
};

// The engine a game of the built-in player runs in: headless, quiet (its log kept in memory).
engine::EngineConfig game_engine_config(std::uint32_t seed, const std::string& content_dir,
                                        const engine::AdSimulation& ads);

// Plays one game on `engine` from its current screen with `player` until it is over or
// `give_up_seconds` of game time have passed.
GameRecord play_game(engine::Engine& engine, Bot& player, const GameOptions& options);
// The record of a game that could not be played: its seed and difficulty, and why.
GameRecord failed_game(const GameOptions& game, std::string error);

// Plays one game in an engine of its own, from the program's first screen (the intro), with
// the game's shared state set back first, so that a game depends only on its seed and
// difficulty.
GameRecord play_game(const GameOptions& options);

}  // namespace bot
