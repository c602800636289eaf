/*
 * Turns game records into balance figures, given as a text table or as JSON, and carries single
 * records to and from JSON. The counting is done in balance_of, in one pass over the games and
 * their nights; the table and the JSON both call it for the whole list and again for each
 * difficulty, so their figures agree. A worker's record goes through to_json and then from_json on
 * its way to the parent process, so the two have to change together: a field missing from either
 * is lost on the way.
 */
#include "bot/report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "bot/bot.h"
#include "bot/house.h"

namespace bot {

namespace {

// Works on a copy, so sorting leaves the caller's order alone. An even count takes the mean of the
// middle two: 10, 20, 40 and 90 give 30. An empty list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

nlohmann::json summary_json(const Balance& b) {
    nlohmann::json places = nlohmann::json::array();
    for (const Balance::Place& p : b.places)
        places.push_back({{"floor", p.floor}, {"room", p.room}, {"captures", p.captures}});
    return {{"games", b.games},
            {"escapes", b.escapes},
            {"captures", b.captures},
            {"nights_per_game", b.nights_per_game},
            {"median_night_seconds", b.median_night_seconds},
            {"game_overs", b.game_overs},
            {"stalled", b.stalled},
            {"failed", b.failed},
            {"nights", b.nights},
            {"escape_rate", b.escape_rate},
            {"first_night_escapes", b.first_night_escapes},
            {"rewarded_adverts", b.rewarded_adverts},
            {"interstitial_adverts", b.interstitial_adverts},
            {"hides_per_night", b.hides_per_night},
            {"burns_per_night", b.burns_per_night},
            {"capture_places", places}};
}

// The games of each difficulty that occurs, easiest first.
std::map<int, std::vector<GameRecord>> by_difficulty(const std::vector<GameRecord>& games) {
    std::map<int, std::vector<GameRecord>> by;
    for (const GameRecord& g : games) by[g.difficulty].push_back(g);
    return by;
}

std::string fixed(double v, int decimals) {
    // A number too long for the buffer is cut short by snprintf, not written past its end.
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The values follow the column order of the header in balance_table, so a column added here needs
// its heading there. The rate is kept as a fraction and becomes a percentage only here, and the
// stalled column takes in the failed games as well.
std::string row(const std::string& label, const Balance& b) {
    char line[256];
    std::snprintf(line, sizeof line, "%-10s %6d %8d %6.1f%% %9d %10d %8d %11.2f %12.1f %10d %13d\n", label.c_str(),
                  b.games, b.escapes, 100.0 * b.escape_rate, b.captures, b.game_overs, b.stalled + b.failed,
                  b.nights_per_game, b.median_night_seconds, b.rewarded_adverts, b.interstitial_adverts);
    return line;
}

}  // namespace

Balance balance_of(const std::vector<GameRecord>& games) {
    Balance b;
    std::vector<double> lengths;
    std::map<std::pair<std::string, std::string>, int> places;
    int first_night = 0, hides = 0, burns = 0;
    for (const GameRecord& g : games) {
        ++b.games;
        b.escapes += g.escaped ? 1 : 0;
        b.game_overs += g.game_over ? 1 : 0;
        b.stalled += g.stalled ? 1 : 0;
        // A game with an error still counts among the games, so it lowers the escape rate.
        b.failed += g.error.empty() ? 0 : 1;
        b.rewarded_adverts += g.rewarded_adverts;
        b.interstitial_adverts += g.interstitial_adverts;
        // A game won on its first night is one that escaped with a single night on record.
        if (g.escaped && g.nights.size() == 1) ++first_night;
        for (const NightRecord& n : g.nights) {
            ++b.nights;
            lengths.push_back(n.seconds);
            hides += n.hides;
            burns += n.burns;
            // Only a capture has a place to count; to_json likewise writes caught_at for captures
            // alone.
            if (n.end != NightRecord::End::capture) continue;
            ++b.captures;
            // The key is floor and room together, so rooms of the same name on two floors are
            // counted apart. A new key starts from 0.
            ++places[{house::level_name(house::level_of(n.caught_at.y)), house::room_of(n.caught_at)}];
        }
    }
    // An empty list skips the divisions and keeps the defaults. For 4 games with 10 nights and 1
    // escape this gives 2.5 nights a game and an escape rate of 0.25. The count of first-night
    // wins becomes a share of all games here, too.
    if (b.games > 0) {
        b.nights_per_game = static_cast<double>(b.nights) / b.games;
        b.escape_rate = static_cast<double>(b.escapes) / b.games;
        b.first_night_escapes = static_cast<double>(first_night) / b.games;
    }
    // Hides and burns are shared out over nights, not games, so a long game weighs more in them
    // than a short one.
    if (b.nights > 0) {
        b.hides_per_night = static_cast<double>(hides) / b.nights;
        b.burns_per_night = static_cast<double>(burns) / b.nights;
    }
    b.median_night_seconds = median(lengths);
    for (const auto& [where, count] : places) b.places.push_back({where.first, where.second, count});
    // Places with equal captures keep the map's order, by floor name and then room name, so the
    // same records always list them the same way.
    std::stable_sort(b.places.begin(), b.places.end(),
                     [](const Balance::Place& x, const Balance::Place& y) { return x.captures > y.captures; });
    return b;
}

std::string balance_table(const std::vector<GameRecord>& games) {
    std::string out =
        "difficulty  games  escapes  (rate)  captures  game overs  stalled  nights/game  median night  rewarded  "
        "interstitials\n";
    const auto by = by_difficulty(games);
    for (const auto& [d, list] : by) out += row(difficulty_name(d), balance_of(list));
    const Balance all = balance_of(games);
    // With a single difficulty this row would repeat the one above it. An empty list has no
    // difficulty rows, so it still gets this one.
    if (by.size() != 1) out += row("all", all);
    out += "(median night in seconds of game time; rewarded and interstitial adverts shown)\n";
    out += "hides a night " + fixed(all.hides_per_night, 2) + ", burns a night " + fixed(all.burns_per_night, 2) +
           ", games won on their first night " + fixed(100.0 * all.first_night_escapes, 1) + "%\n";
    if (!all.places.empty()) {
        out += "captures by place:\n";
        for (const Balance::Place& p : all.places) {
            char line[160];
            // Each place is shown with its share of all captures: 3 of 12 is 25.0%.
            std::snprintf(line, sizeof line, "  %-12s %-16s %6d  %5.1f%%\n", p.floor.c_str(), p.room.c_str(), p.captures,
                          100.0 * p.captures / std::max(all.captures, 1));
            out += line;
        }
    }
    return out;
}

nlohmann::json balance_json(const std::vector<GameRecord>& games) {
    // The figures for the whole list sit at the top level, under the same keys as in each entry of
    // by_difficulty; the records they were counted from follow.
    nlohmann::json j = summary_json(balance_of(games));
    nlohmann::json each = nlohmann::json::object();
    for (const auto& [d, list] : by_difficulty(games)) each[difficulty_name(d)] = summary_json(balance_of(list));
    j["by_difficulty"] = each;
    nlohmann::json records = nlohmann::json::array();
    for (const GameRecord& g : games) records.push_back(to_json(g));
    j["records"] = records;
    return j;
}

nlohmann::json to_json(const GameRecord& g) {
    nlohmann::json nights = nlohmann::json::array();
    for (const NightRecord& n : g.nights) {
        nlohmann::json night = {{"day", n.day},     {"seconds", n.seconds}, {"end", end_name(n.end)},
                                {"hides", n.hides}, {"burns", n.burns}};
        // The place is an array in the order x, y, z, which from_json reads back by position.
        if (n.end == NightRecord::End::capture) night["caught_at"] = {n.caught_at.x, n.caught_at.y, n.caught_at.z};
        nights.push_back(night);
    }
    nlohmann::json j = {{"seed", g.seed},
                        {"difficulty", difficulty_name(g.difficulty)},
                        {"escaped", g.escaped},
                        {"game_over", g.game_over},
                        {"stalled", g.stalled},
                        {"rewarded_adverts", g.rewarded_adverts},
                        {"interstitial_adverts", g.interstitial_adverts},
                        {"seconds", g.seconds},
                        {"nights", nights}};
    // The key is left out when there is no error, and from_json then keeps the empty text of a
    // fresh record.
    if (!g.error.empty()) j["error"] = g.error;
    return j;
}

// A missing key or a value of the wrong type throws inside the try and comes back as false with
// `error` set. By then `g` has been reset and may be partly filled, so a caller must not use it
// after a failure.
bool from_json(const nlohmann::json& j, GameRecord& g, std::string& error) {
    try {
        g = {};
        g.seed = j.at("seed").get<std::uint32_t>();
        g.difficulty = difficulty_named(j.at("difficulty").get<std::string>());
        g.escaped = j.at("escaped").get<bool>();
        g.game_over = j.at("game_over").get<bool>();
        g.stalled = j.at("stalled").get<bool>();
        g.rewarded_adverts = j.at("rewarded_adverts").get<int>();
        g.interstitial_adverts = j.at("interstitial_adverts").get<int>();
        g.seconds = j.at("seconds").get<double>();
        if (j.contains("error")) g.error = j.at("error").get<std::string>();
        for (const nlohmann::json& n : j.at("nights")) {
            NightRecord night;
            night.day = n.at("day").get<int>();
            night.seconds = n.at("seconds").get<double>();
            const std::string end = n.at("end").get<std::string>();
            // The text is compared with what end_name gives, the same function to_json wrote it
            // with, so a changed name needs no change here.
            for (const NightRecord::End e : {NightRecord::End::escape, NightRecord::End::capture})
                if (end == end_name(e)) night.end = e;
            night.hides = n.at("hides").get<int>();
            night.burns = n.at("burns").get<int>();
            if (n.contains("caught_at")) {
                const auto& c = n.at("caught_at");
                night.caught_at = {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>()};
            }
            g.nights.push_back(night);
        }
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not a game record: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace bot
