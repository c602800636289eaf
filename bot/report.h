#pragma once
// The balance of many games: escapes, captures, nights used per game, the median night, where
// the captures happened and the adverts shown, for all games and for each difficulty; as a
// table for the terminal and as JSON. Records also go to and from JSON one by one, which is how
// the worker processes of a long run hand them over.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bot/game_run.h"

namespace bot {

struct Balance {
    int games = 0;
    int escapes = 0;     // games won
    int captures = 0;    // nights lost to the bear
    int game_overs = 0;  // games lost
    int stalled = 0;     // games that reached the time allowed without an end
    int failed = 0;      // games whose program failed (a screen that did not load, a crash)
    int nights = 0;
    double nights_per_game = 0.0;
    double median_night_seconds = 0.0;
    double escape_rate = 0.0;       // escapes / games
    double first_night_escapes = 0.0;  // share of games won on their first night
    int rewarded_adverts = 0;
    int interstitial_adverts = 0;
    double hides_per_night = 0.0;
    double burns_per_night = 0.0;
    struct Place {
        std::string floor, room;
        int captures = 0;
    };
    std::vector<Place> places;  // most captures first
};

Balance balance_of(const std::vector<GameRecord>& games);

// The table: one row a difficulty that occurs and one for all, then the captures by place.
std::string balance_table(const std::vector<GameRecord>& games);

// {"games", "escapes", "captures", "nights_per_game", "median_night_seconds", ... ,
//  "by_difficulty": {"easy": {...}, ...}, "capture_places": [...], "records": [...]}
nlohmann::json balance_json(const std::vector<GameRecord>& games);

nlohmann::json to_json(const GameRecord& game);
// False, with `error`, when `json` is not a record.
bool from_json(const nlohmann::json& json, GameRecord& game, std::string& error);

}  // namespace bot
