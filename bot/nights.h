#pragma once
// Many whole games at once: each game in an engine of its own, the games shared out over
// worker processes (the engine's state is process-wide, so one process plays one game at a
// time), the records collected in game order.
//
// Game i of a run with a difficulty plays seed S + i on it; a run without one plays every seed
// on each difficulty in turn (game i: seed S + i / 3, difficulty easy, medium, hard for i % 3 =
// 0, 1, 2), so the difficulties meet the same houses.

#include <cstdint>
#include <vector>

#include "bot/game_run.h"

namespace bot {

struct NightsOptions {
    int games = 1;
    int difficulty = 0;  // 1 to 3; 0: every difficulty in turn
    std::uint32_t seed = 1;
    int jobs = 0;        // worker processes; 0: one a core
    GameOptions base;    // what every game shares (frame rate, content, adverts, time allowed)
    bool progress = false;  // draw a progress bar on standard error
};

std::vector<GameOptions> games_of(const NightsOptions& options);

// Plays `games` in up to `jobs` worker processes (0: one a core; 1: in this process). A worker
// that dies loses the games it had not finished: they come back with an error saying so.
std::vector<GameRecord> play_games(const std::vector<GameOptions>& games, int jobs, bool progress);

}  // namespace bot
