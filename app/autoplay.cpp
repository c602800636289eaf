/*
 * Runs the built-in player in four ways: one game in a given engine, a player inside the window
 * loop, a batch of whole games, and the soak. Apart from the window run, each copies the parsed
 * options into a struct of the bot code, hands over control and turns the returned records into
 * console text and an exit status. The window run works through callbacks instead: its frame hooks
 * and the input's push hook share two local flags that say whether the player still plays and
 * whether a push is its own.
 */
#include "app/autoplay.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iostream>

#include "bot/bot.h"
#include "bot/nights.h"
#include "bot/report.h"
#include "bot/soak.h"
#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "tools/house_map.h"

namespace app {

namespace {

// The outcomes are tested in a fixed order, so a record with both escaped and game_over set reads
// as "escaped".
std::string game_line(const bot::GameRecord& g) {
    std::string out = std::string(bot::difficulty_name(g.difficulty)) + ", seed " + std::to_string(g.seed) + ": ";
    out += g.escaped ? "escaped" : g.game_over ? "game over" : g.stalled ? "not over yet" : "ended";
    out += " after " + std::to_string(g.nights.size()) + (g.nights.size() == 1 ? " night" : " nights");
    // Gathered apart from the line so that a game with no recorded nights ends without an empty
    // pair of brackets.
    std::string ends;
    for (const bot::NightRecord& n : g.nights)
        ends += (ends.empty() ? "" : ", ") + std::string(bot::end_name(n.end)) + " " +
                engine::Trace::json_number(n.seconds) + " s";
    if (!ends.empty()) out += " (" + ends + ")";
    return out;
}

// What a person does on purpose: a press (a finger, a mouse button, a key), the mouse moved while
// locked, a stick pushed. A window's own bookkeeping (the mouse passing over it, the releases on
// losing focus) is not taken for a person.
bool is_intent(const engine::PushedInput& input) {
    using K = engine::PushedInput::Kind;
    // A kind without a case here falls through to false and leaves the player in charge.
    switch (input.kind) {
        case K::key:
            return input.down;
        case K::pointer:
            return input.pointer.kind == engine::PointerEvent::Kind::down;
        case K::mouse_motion:
            // A small jolt is not enough: a motion of (1, 1) is about 1.41 long and ignored, (2,
            // 1) is about 2.24 and counts.
            return glm::length(input.motion) > 2.0f;
        case K::gamepad_axis:
            return std::abs(input.value) > 0.3f;
    }
    return false;
}

}  // namespace

int run_autoplay(engine::Engine& engine, const Options& o, const std::string& first_screen) {
    std::string error;
    if (!engine.open_screen_now(first_screen, &error)) {
        std::cerr << "nighthouse: " << error << "\n";
        return 2;
    }
    bot::GameOptions options;
    // Read from the engine, since o.seed may be empty.
    options.seed = engine.config().seed;
    options.difficulty = o.difficulty ? o.difficulty : 2;
    options.fps = o.fps;
    // Without --seconds the limit that GameOptions starts with stays in force.
    if (o.seconds) options.give_up_seconds = *o.seconds;
    bot::Bot player(options.difficulty);
    const bot::GameRecord record = bot::play_game(engine, player, options);
    // Only an error makes the status 2; a lost or stalled game is still a successful run.
    if (!record.error.empty()) {
        std::cerr << "nighthouse: " << record.error << "\n";
        return 2;
    }
    std::cout << game_line(record) << "\n";
    return 0;
}

int run_autoplay_window(engine::Engine& engine, engine::Display& display, const Options& o, WindowRunOptions run) {
    bot::Bot player(o.difficulty ? o.difficulty : 2);
    // The hooks below hold these by reference. playing only ever goes from true to false, so a
    // game once taken back stays with the person.
    bool playing = true, pushing = false;
    // The player's own pushes come while it decides; any other push is a person's.
    auto heard_before = engine.input.on_push;
    engine.input.on_push = [&, heard_before](const engine::PushedInput& input) {
        if (heard_before) heard_before(input);
        if (!pushing && playing && is_intent(input)) {
            // Cleared before let_go, so that pushes made while letting go come back into this hook
            // and stop at the test above.
            playing = false;
            player.let_go(engine);
            engine.log.write("autoplay: a real input took the game back");
        }
    };
    const auto caller_before = run.before_frame, caller_after = run.after_frame;
    run.before_frame = [&, caller_before](engine::Engine& e) {
        if (caller_before) caller_before(e);
        if (!playing) return;
        pushing = true;
        player.before_frame(e);
        pushing = false;
    };
    // Here the player goes first and the caller's hook last, the reverse of before_frame, so the
    // caller sees the frame after the player has acted.
    run.after_frame = [&, caller_after](engine::Engine& e) {
        if (playing) {
            pushing = true;
            player.after_frame(e);
            pushing = false;
        }
        if (caller_after) caller_after(e);
    };
    const int status = run_window(engine, display, run);
    // The installed hook refers to locals of this function and must be gone before they are.
    engine.input.on_push = heard_before;
    return status;
}

int run_nights(const Options& o, const std::string& content_dir, const engine::AdSimulation& ads) {
    bot::NightsOptions options;
    // Dereferenced without a test: the caller must come here only when --nights was given.
    options.games = *o.nights;
    // Passed on even when 0 (not given), with no fallback to medium as in the single game.
    options.difficulty = o.difficulty;
    options.seed = o.seed.value_or(1);
    options.jobs = o.jobs;
    options.base.fps = o.fps;
    options.base.content_dir = content_dir;
    options.base.ads = ads;
    options.progress = ::isatty(STDERR_FILENO) != 0;
    const std::vector<bot::GameRecord> records =
        bot::play_games(bot::games_of(options), options.jobs, options.progress);

    std::cout << bot::balance_table(records);
    int status = 0;
    for (const bot::GameRecord& g : records)
        if (!g.error.empty()) {
            // The loop goes on after a failure, so each failed game is named. A status of 1 set
            // here still lets the report and the map be written, and gives way to 2 if one of them
            // fails.
            std::cerr << "nighthouse: " << bot::difficulty_name(g.difficulty) << " seed " << g.seed << ": " << g.error
                      << "\n";
            status = 1;
        }
    if (!o.report.empty()) {
        std::ofstream out(o.report, std::ios::binary | std::ios::trunc);
        out << bot::balance_json(records).dump(1) << "\n";
        if (!out) {
            std::cerr << "nighthouse: cannot write the report to \"" << o.report << "\"\n";
            return 2;
        }
    }
    if (!o.capture_map.empty()) {
        tools::HouseMapOptions map;
        for (const bot::GameRecord& g : records)
            for (const bot::NightRecord& n : g.nights)
                if (n.end == bot::NightRecord::End::capture) map.heat.push_back(n.caught_at);
        // Captures are counted by night and games by record, so one game can add several points to
        // the map.
        map.heat_title = "Where the bear caught the player: " + std::to_string(map.heat.size()) + " captures in " +
                         std::to_string(records.size()) + " games";
        std::string error;
        if (tools::render_capture_map(content_dir, o.capture_map, map, &error) != 0) {
            std::cerr << "nighthouse: " << error << "\n";
            return 2;
        }
    }
    return status;
}

int run_soak(const Options& o, const std::string& content_dir, const engine::AdSimulation& ads) {
    bot::SoakOptions options;
    options.nights = *o.soak;
    options.seed = o.seed.value_or(1);
    options.content_dir = content_dir;
    options.ads = ads;
    // Standard error is handed over as the stream, which leaves standard output to the result
    // line.
    const bot::SoakResult result = bot::run_soak(options, &std::cerr);
    std::cout << bot::soak_result_line(result) << "\n";
    if (!result.first_problem.empty()) std::cerr << "nighthouse: soak: " << result.first_problem << "\n";
    return result.ok() ? 0 : 1;
}

}  // namespace app
