/*
 * Drives a bot through many nights in one engine and gathers counts and the first broken check in
 * a SoakResult. Each turn of the loop in run keeps one order: stray input and the player's input
 * go in, the engine runs a frame, then the player takes in the outcome and held strays move on.
 * The load callback only checks the object count and queues the screen's name; on_screen works
 * through the queue after the frame, counting nights and starting new games. One generator, seeded
 * from the options, supplies the draws made here, so adding or moving a draw changes those that
 * follow.
 */
#include "bot/soak.h"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "bot/bot.h"
#include "bot/game_run.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"
#include "game/state/screens.h"
#include "game/state/shared_state.h"

namespace bot {

namespace {

// How often, per frame, each kind of stray input comes (at 60 frames a second: a tap every
// ten seconds or so, a forced screen change every few minutes).
constexpr double tap_chance = 0.0017;
constexpr double touch_chance = 0.0012;
constexpr double press_chance = 0.0008;
// At 60 frames a second this is 0.024 presses a second, or one in about 42 seconds.
constexpr double key_chance = 0.0004;
constexpr double screen_chance = 0.00008;
constexpr double night_allowed = 900.0;  // seconds of a night before the soak moves it on
constexpr int stray_finger = 20;         // the player's own fingers are below 10

// VmHWM is the highest resident size since the process began, so the value never falls when memory
// is given back. The 6 skips the label, and strtol passes over the blanks and stops before the
// unit. Where the file or the entry does not exist the result is 0, which makes ok() leave out the
// memory check.
long peak_rss_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

bool finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class Soak {
public:
    explicit Soak(const SoakOptions& options) : options_(options), random_(options.seed) {}

    SoakResult run(std::ostream* progress) {
        // The shared state is reached without the engine and so does not start afresh with a new
        // one; it is reset before the first screen opens.
        game::shared::reset_shared_state();
        engine::Engine engine(game_engine_config(options_.seed, options_.content_dir, options_.ads));
        engine.on_screen_loaded = [&](engine::Scene& scene) { loaded(engine, scene); };
        std::string error;
        // A first screen that fails to open ends the run with no nights, which ok() takes as a
        // failure even if the error text is empty.
        if (!engine.open_screen_now(game::screen::intro, &error)) {
            result_.first_problem = error;
            return result_;
        }
        Bot player(next_difficulty());
        const double delta = 1.0 / 60.0;
        int reported = 0;
        while (result_.nights < options_.nights) {
            if (options_.chaos) stray_input(engine);
            player.before_frame(engine);
            engine.run_frame(delta);
            player.after_frame(engine);
            lift_strays(engine);
            // Tested before the queued loads are handled, so a night that ends in a fatal error is
            // not counted. The break still lets the final peak be recorded.
            if (!engine.fatal_error().empty()) {
                problem(engine, engine.fatal_error());
                break;
            }
            for (const std::string& screen : loads_) on_screen(engine, player, screen);
            loads_.clear();
            if (engine.time.frame() % 30 == 0) check_finite(engine);
            // The requested screen ends the night through on_screen like any other load, so a
            // stalled night counts as a night too. Restarting the clock keeps the request and the
            // count from repeating in every frame until that load comes.
            if (in_night_ && engine.time.now() - night_at_ > night_allowed) {
                ++result_.stalled_nights;
                engine.request_screen(game::screen::surnud);
                night_at_ = engine.time.now();
            }
            if (progress && result_.nights >= reported + 10) {
                reported = result_.nights;
                *progress << "soak: " << result_.nights << " nights, " << result_.games << " games, peak "
                          << peak_rss_kb() << " kB\n";
            }
        }
        result_.peak_rss_kb_at_end = peak_rss_kb();
        return result_;
    }

private:
    int next_difficulty() { return std::uniform_int_distribution<int>(1, 3)(random_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
    engine::Vec2 anywhere() {
        return {std::uniform_real_distribution<float>(0.0f, engine::reference_resolution.x)(random_),
                std::uniform_real_distribution<float>(0.0f, engine::reference_resolution.y)(random_)};
    }

    // Only the first problem is kept, as later ones may merely follow from it; the counters go on
    // rising. The night named is the one under way: with 2 nights finished it says night 3.
    void problem(engine::Engine& engine, const std::string& what) {
        if (!result_.first_problem.empty()) return;
        std::ostringstream out;
        out << "night " << result_.nights + 1 << ", screen " << engine.screen() << ", t " << engine.time.now() << ": "
            << what;
        result_.first_problem = out.str();
    }

    // At each load the previous screen's objects are gone: every object alive is the new one's.
    void loaded(engine::Engine& engine, engine::Scene& scene) {
        ++result_.screen_loads;
        const std::size_t alive = engine::detail::object_table().live();
        // The numbers must be equal, so too few objects alive is counted as well as too many.
        if (alive != scene.objects().size()) {
            ++result_.leaked;
            problem(engine, std::to_string(alive) + " objects alive after loading " + scene.screen() + ", which holds " +
                                std::to_string(scene.objects().size()));
        }
        loads_.push_back(scene.screen());
    }

    void on_screen(engine::Engine& engine, Bot& player, const std::string& screen) {
        // Whatever screen loads during a night ends it, a forced one included. This comes before
        // the start below, so loading the night's screen again closes one night and opens the
        // next.
        if (in_night_) {
            in_night_ = false;
            ++result_.nights;
            if (screen == game::screen::surnud && caught_) ++result_.captures;
            // nights has just grown by one and grows nowhere else, so this measurement is taken
            // exactly once.
            if (result_.nights == 100) result_.peak_rss_kb_at_100 = peak_rss_kb();
        }
        if (screen == game::screen::mang) {
            in_night_ = true;
            caught_ = false;
            night_at_ = engine.time.now();
        }
        // A new game (the menu, or the difficulty choice after a lost one): a new seed and a
        // new difficulty, as a player coming back another day.
        if (screen == game::screen::avascene || screen == game::screen::difficultyscene) {
            ++result_.games;
            engine.random.seed(static_cast<std::uint32_t>(random_()));
            player.set_difficulty(next_difficulty());
        }
    }

    void check_finite(engine::Engine& engine) {
        // Remembered in caught_ because on_screen asks about it only once the next screen has
        // loaded.
        if (in_night_ && game::shared::ontrigger.kassureb == 1) caught_ = true;
        engine::Scene* scene = engine.scene();
        if (!scene) return;
        for (const auto& o : scene->objects()) {
            if (o->is_destroyed()) continue;
            const engine::Quat q = o->rotation();
            if (finite(o->position()) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                std::isfinite(q.w))
                continue;
            // An object that stays broken is counted again at each check, every 30 frames, so this
            // is a number of findings and not of distinct objects.
            ++result_.nonfinite;
            problem(engine, "the object " + o->path() + " stands at a position or turn that is not finite");
        }
    }

    // Each kind of input is drawn on its own, so several can fall in one frame. It runs before
    // run_frame, which lets that same frame take the events in.
    void stray_input(engine::Engine& engine) {
        engine::Input& input = engine.input;
        if (chance(tap_chance)) {
            const engine::Vec2 at = anywhere();
            input.push_pointer({engine::PointerEvent::Kind::down, stray_finger, at});
            input.push_pointer({engine::PointerEvent::Kind::up, stray_finger, at});
            ++result_.taps;
        }
        if (chance(touch_chance) && touches_.size() < 3) {
            const int finger = stray_finger + 1 + static_cast<int>(touches_.size());
            const engine::Vec2 at = anywhere();
            input.push_pointer({engine::PointerEvent::Kind::down, finger, at});
            // Between 3 and 60 frames, which is 0.05 to 1 second. lift_strays already counts the
            // frame of the touch itself: a touch of 3 frames gets two moves and then its release.
            touches_.push_back({finger, at, std::uniform_int_distribution<int>(3, 60)(random_)});
            ++result_.touches;
        }
        if (chance(press_chance)) press_any(engine);
        if (chance(key_chance)) {
            input.push_key("escape", true);
            key_down_ = true;
            ++result_.keys;
        }
        if (chance(screen_chance)) {
            const auto& all = game::screen::all;
            engine.request_screen(all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random_)]);
            ++result_.forced_screens;
        }
    }

    // Moves the stray touches on and lifts them when their time is up; lets go of the key.
    void lift_strays(engine::Engine& engine) {
        // Called after run_frame, so the key stays down for one whole frame and its release is
        // taken in by the next.
        if (key_down_) {
            engine.input.push_key("escape", false);
            key_down_ = false;
        }
        for (std::size_t i = 0; i < touches_.size();) {
            Stray& t = touches_[i];
            t.at += engine::Vec2(std::uniform_real_distribution<float>(-30.0f, 30.0f)(random_),
                                 std::uniform_real_distribution<float>(-30.0f, 30.0f)(random_));
            const bool last = --t.frames <= 0;
            engine.input.push_pointer({last ? engine::PointerEvent::Kind::up : engine::PointerEvent::Kind::move,
                                       t.finger, t.at});
            // Erasing slides the next touch into place i, so i moves on only when nothing was
            // erased.
            if (last) {
                touches_.erase(touches_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

    // A press of one of the buttons on show, whichever.
    void press_any(engine::Engine& engine) {
        engine::Scene* scene = engine.scene();
        if (!scene) return;
        std::vector<const engine::Object*> shown;
        for (const auto& o : scene->objects())
            if (o->get_component<engine::Button>() && button_shown(engine, o->name())) shown.push_back(o.get());
        // With no button on show there is nothing to draw from, and size() - 1 would wrap round to
        // a huge number.
        if (shown.empty()) return;
        const engine::Object* b = shown[std::uniform_int_distribution<std::size_t>(0, shown.size() - 1)(random_)];
        if (press_button(engine, b->name(), stray_finger)) ++result_.presses;
    }

    // A touch still held down: its finger number must stay the same from press to release, and
    // frames counts what is left of it.
    struct Stray {
        int finger;
        engine::Vec2 at;
        int frames;
    };

    SoakOptions options_;
    std::mt19937 random_;
    SoakResult result_;
    // Filled by the load callback and emptied once per frame in run, in the order of loading.
    std::vector<std::string> loads_;
    std::vector<Stray> touches_;
    bool key_down_ = false;
    bool in_night_ = false;
    bool caught_ = false;
    // Game clock at the start of the night, or at the last request to end a stalled one.
    double night_at_ = 0.0;
};

}  // namespace

// Stalled nights do not fail the run, but a run without a single finished night does.
bool SoakResult::ok() const {
    if (!first_problem.empty() || nonfinite > 0 || leaked > 0 || nights == 0) return false;
    // Multiplying first matters in whole numbers, where 11 / 10 alone would be 1. A peak of 200000
    // kB at night 100 allows up to 220000 at the end. Runs of fewer than 100 nights have 0 here
    // and skip the test.
    if (peak_rss_kb_at_100 > 0 && peak_rss_kb_at_end > peak_rss_kb_at_100 * 11 / 10) return false;
    return true;
}

SoakResult run_soak(const SoakOptions& options, std::ostream* progress) { return Soak(options).run(progress); }

// The line gives only the verdict of ok(); a caller who wants the reason must read first_problem.
std::string soak_result_line(const SoakResult& r) {
    std::ostringstream out;
    out << "RESULT workload=soak nights=" << r.nights << " games=" << r.games << " captures=" << r.captures << " stalled_nights=" << r.stalled_nights << " nonfinite=" << r.nonfinite
        << " leaked=" << r.leaked << " screen_loads=" << r.screen_loads << " taps=" << r.taps
        << " touches=" << r.touches << " presses=" << r.presses << " keys=" << r.keys
        << " forced_screens=" << r.forced_screens << " peak_rss_kb_night_100=" << r.peak_rss_kb_at_100
        << " peak_rss_kb_end=" << r.peak_rss_kb_at_end << " check=" << (r.ok() ? "ok" : "failed");
    return out.str();
}

}  // namespace bot
