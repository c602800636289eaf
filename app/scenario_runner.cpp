/*
 * Plays a parsed scenario on a live engine and gives back a status and a message. Runner::run
 * checks the total length first, then visits the commands in order; the operator() for a command's
 * type changes the game, queues input, runs frames or checks an expectation. Queued input needs a
 * later frame to take effect, so a press is normally followed by a wait or frames. A command ends
 * the run by throwing Stop through failed() or bad(), and run() adds the file and line. Game
 * values named in a scenario pass through Runner::read into a Reading, which watches, prints and
 * comparisons share. trace_prefs and place_object work on the engine without a Runner.
 */
#include "app/scenario_runner.h"

// Sections ("// ----"): values read from the game | the runner and its state (the short
// commands are defined in the class) | time | input | reading and writing VARs | watch and
// print | expectations | the public functions.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <variant>
#include <vector>

#include "app/goto_driver.h"
#include "app/run_length.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui.h"
#include "game/player/FirstPersonBody.h"

namespace app {

namespace {

// An absolute margin for numbers and distances. A float 0.1 read back as a double is about
// 0.1000000015, and this lets it equal a written 0.1.
constexpr double tolerance = 1e-4;

// Ends the run from anywhere inside a command: status 1 (failed) or 2 (bad line).
struct Stop {
    int status;
    std::string message;
};
[[noreturn]] void failed(std::string message) { throw Stop{1, std::move(message)}; }
[[noreturn]] void bad(std::string message) { throw Stop{2, std::move(message)}; }

// Messages use the trace's own formatting, so a number looks the same in both.
std::string number_text(double v) { return engine::Trace::json_number(v); }
std::string json_text(const std::string& s) { return engine::Trace::json_string(s); }

// ---- values read from the game

struct Reading {
    // `missing` is an ordinary result, not an error: a watch or a print shows it as null, and a
    // comparison fails with the reason.
    enum class Kind { missing, number, text, numbers };
    Kind kind = Kind::missing;
    double number = 0.0;
    std::string text;  // the text, or why the value is missing
    std::vector<double> numbers;
    // Watches use this to find changes. It compares numbers exactly, without the tolerance, and
    // includes the text, so a new reason for a missing value is a change too.
    bool operator==(const Reading&) const = default;

    static Reading of(double v) { return {Kind::number, v, {}, {}}; }
    // 1 and 0 are the numbers that the parser gives to true and false, so "expect Door.active ==
    // true" compares as numbers.
    static Reading of_bool(bool b) { return of(b ? 1.0 : 0.0); }
    static Reading of_text(std::string s) { return {Kind::text, 0.0, std::move(s), {}}; }
    static Reading of_numbers(std::vector<double> v) { return {Kind::numbers, 0.0, {}, std::move(v)}; }
    static Reading missing(std::string why) { return {Kind::missing, 0.0, std::move(why), {}}; }
};

// The value as a piece of JSON for the trace and for print; a missing one becomes null and its
// reason is dropped.
std::string json(const Reading& r) {
    switch (r.kind) {
        case Reading::Kind::number:
            return number_text(r.number);
        case Reading::Kind::text:
            return json_text(r.text);
        case Reading::Kind::numbers: {
            std::string s = "[";
            for (std::size_t i = 0; i < r.numbers.size(); ++i) s += (i ? "," : "") + number_text(r.numbers[i]);
            return s + "]";
        }
        case Reading::Kind::missing:
            break;
    }
    return "null";
}

// The value as a scenario would write it. A list comes out as "0.2 0.2 0.25" in quotes, which can
// be copied into an expect line, where json() would give [0.2,0.2,0.25].
std::string shown(const Reading& r) {
    if (r.kind == Reading::Kind::numbers) {
        std::string s;
        for (double v : r.numbers) s += (s.empty() ? "" : " ") + number_text(v);
        return "\"" + s + "\"";
    }
    return json(r);
}

// A value that is no double has to be a string, or std::get throws.
Reading from_tool(const engine::ToolValue& v) {
    if (const double* d = std::get_if<double>(&v)) return Reading::of(*d);
    return Reading::of_text(std::get<std::string>(v));
}

// The order comparisons are shifted by the tolerance to agree with ==. For 1.00005 against 1 the
// difference is 0.00005, so ==, <= and >= hold while !=, < and > do not.
bool holds(double a, Op op, double b) {
    switch (op) {
        case Op::eq:
            return std::fabs(a - b) <= tolerance;
        case Op::ne:
            return std::fabs(a - b) > tolerance;
        case Op::lt:
            return a < b - tolerance;
        case Op::le:
            return a <= b + tolerance;
        case Op::gt:
            return a > b + tolerance;
        case Op::ge:
            return a >= b - tolerance;
    }
    return false;
}

// Writes a scenario's value through a tool writer: as a number when it reads as one, else (or
// when the target takes no number) as a text.
template <typename Writer>
bool write_value(const Writer& write, const Word& value) {
    // The text is tried only after the target has turned the number down: "true" is offered as 1
    // first and then as "true".
    if (value.number && write(engine::ToolValue(*value.number))) return true;
    return write(engine::ToolValue(value.text));
}

// Serves as the check and as the list in messages. read_property has a branch for each name but
// "trigger", which is what remains at its end, so a new name needs its own branch there or it
// would read the collider.
const char* const properties[] = {"active", "x",    "y",       "z",    "yaw",     "pitch",     "text",
                                  "value",  "on",   "playing", "mute", "enabled", "kinematic", "trigger"};

bool is_property(const std::string& name) {
    for (const char* p : properties)
        if (name == p) return true;
    return false;
}

std::string property_list() {
    std::string s;
    for (const char* p : properties) s += (s.empty() ? "" : ", ") + std::string(p);
    return s;
}

// The switch that `NAME.enabled` reads: the object's first behaviour, else its first component
// that is not layout.
engine::Component* enable_switch(const engine::Object& o) {
    // The first loop runs through all components before the second starts, so a behaviour wins
    // even when another component stands before it.
    for (const auto& c : o.components())
        if (dynamic_cast<engine::Behaviour*>(c.get())) return c.get();
    for (const auto& c : o.components())
        if (!dynamic_cast<engine::RectTransform*>(c.get()) && !dynamic_cast<engine::Canvas*>(c.get())) return c.get();
    return nullptr;
}

// The commands that may run before a screen is open. For others run() opens the first screen
// beforehand, so a new command that has to come earlier must be added here.
bool is_setup(const Action& a) {
    return std::holds_alternative<cmd::Seed>(a) || std::holds_alternative<cmd::PrefsClear>(a) ||
           std::holds_alternative<cmd::PrefsSet>(a) || std::holds_alternative<cmd::SetPlatform>(a) ||
           std::holds_alternative<cmd::Start>(a) || std::holds_alternative<cmd::AdsMode>(a);
}

std::string vec_text(engine::Vec3 v) {
    return "(" + number_text(v.x) + ", " + number_text(v.y) + ", " + number_text(v.z) + ")";
}

// ---- the runner and its state

class Runner {
public:
    // The engine and the scenario are kept by reference and must outlive the Runner; the options
    // are copied. options.fps is a divisor and has to be above zero: 50 gives frames of 0.02 s.
    Runner(engine::Engine& engine, const Scenario& scenario, const RunnerOptions& options)
        : engine_(engine), scenario_(scenario), options_(options), frame_time_(1.0 / options.fps) {
        // Starting points for the log, the adverts and the links, so that expectations see what
        // happened in this run and not what the engine did before it.
        log_start_ = engine.log.lines().size();
        ads_start_ = engine.ads.counts();
        links_start_ = engine.links.opened();
        // A `start` before any time passes names the first screen itself; the default one is
        // then never opened, so none of its scripts run.
        for (const Command& c : scenario.commands) {
            // With "seed 1", "start Menu", "wait 1" the flag is set and the default screen is
            // skipped. With "wait 1", "start Menu" the loop stops at the wait, the flag stays
            // false, and run() opens the default screen before waiting.
            if (std::holds_alternative<cmd::Start>(c.action)) started_ = true;
            if (started_ || std::holds_alternative<cmd::Wait>(c.action) ||
                std::holds_alternative<cmd::Frames>(c.action) || std::holds_alternative<cmd::Goto>(c.action) ||
                std::holds_alternative<cmd::Step>(c.action))
                break;
        }
    }

    RunResult run() {
        // Comes first, so that a scenario that is too long is refused with the engine untouched.
        if (RunResult too_long = check_length(); too_long.status != 0) return too_long;
        for (const Command& c : scenario_.commands) {
            // Set before the visit, because the commands take their line and source from it for
            // messages and the trace.
            current_ = &c;
            try {
                // Inside the try, since a first screen that will not open throws Stop and is
                // reported at the line that needed it.
                if (!is_setup(c.action)) ensure_screen();
                std::visit(*this, c.action);
            } catch (const Stop& stop) {
                return {stop.status, scenario_.file + ":" + std::to_string(c.line) + ": " + stop.message};
            }
        }
        return {};
    }

    // One function a command, in the order of the table in docs/scenarios.md.
    void operator()(const cmd::Seed& c) { engine_.random.seed(c.seed); }
    void operator()(const cmd::PrefsClear&) { engine_.prefs.clear(); }
    void operator()(const cmd::PrefsSet& c) {
        // The two setters keep the stored type apart, which a later expect prefs names in its
        // message.
        if (c.whole)
            engine_.prefs.set_int(c.key, *c.whole);
        else
            engine_.prefs.set_float(c.key, c.real);
    }
    void operator()(const cmd::SetPlatform& c) { engine_.input.platform = c.platform; }
    void operator()(const cmd::Start& c) {
        std::string error;
        // A screen that cannot be opened counts as a bad line, status 2, not as a failed
        // expectation.
        if (!engine_.open_screen_now(c.screen, &error)) bad(error);
    }
    void operator()(const cmd::Wait& c);
    void operator()(const cmd::Frames& c) {
        for (std::int64_t i = 0; i < c.count; ++i) frame();
    }
    void operator()(const cmd::Step& c) { frame(c.seconds); }
    void operator()(const cmd::Press& c);
    // The mouse uses pointer -1 and is not entered in fingers_down_, which holds fingers from 0
    // up.
    void operator()(const cmd::Mouse& c) { engine_.input.push_pointer({c.kind, -1, c.at}); }
    void operator()(const cmd::Motion& c) { engine_.input.push_mouse_motion(c.delta); }
    void operator()(const cmd::Pad& c) { engine_.input.push_gamepad_axis(c.axis, c.value); }
    void operator()(const cmd::Tap& c) { click(c.at); }
    void operator()(const cmd::Touch& c) {
        engine_.input.push_pointer({c.kind, c.finger, c.at});
        // Remembers the fingers the scenario holds down, so that a tap, press, look or goto
        // meanwhile takes another id and does not disturb them.
        if (c.kind == engine::PointerEvent::Kind::down) fingers_down_.insert(c.finger);
        if (c.kind == engine::PointerEvent::Kind::up) fingers_down_.erase(c.finger);
    }
    void operator()(const cmd::Stick& c) {
        engine::Joystick* stick = first_enabled<engine::Joystick>();
        if (!stick) failed(current_->source + ": no active joystick on this screen");
        stick->hold(c.value);
    }
    // A drag over the look area: pressed and moved at the next frame's input step, released at
    // the step after, so that the area measures the move in the frame between.
    void operator()(const cmd::Look& c) {
        engine::PointerArea* area = look_area();
        if (!area) failed(current_->source + ": no active look area on this screen");
        engine::Vec2 from = engine::screen_rect(area->object()).center();
        int finger = 0;
        while (fingers_down_.count(finger)) ++finger;
        engine_.input.push_pointer({engine::PointerEvent::Kind::down, finger, from});
        engine_.input.push_pointer({engine::PointerEvent::Kind::move, finger, from + c.delta});
        // Held back until frame() has run once: pushed now, the release would reach the same input
        // step as the press and the move.
        after_next_frame_.push_back({engine::PointerEvent::Kind::up, finger, from + c.delta});
    }
    void operator()(const cmd::Key& c) { engine_.input.push_key(c.key, c.down); }
    void operator()(const cmd::SetSlider& c);
    void operator()(const cmd::SetToggle& c);
    void operator()(const cmd::Set& c);
    void operator()(const cmd::Place& c) {
        // False comes from an active NavAgent whose warp was refused. The object's own position
        // has been set by then.
        if (!place_object(object_or_fail(c.object), c.position, c.yaw))
            failed(current_->source + ": the NavAgent of " + c.object + " found no navigation mesh near " +
                   vec_text(c.position));
    }
    void operator()(const cmd::Screenshot& c) {
        // The screenshot callback is empty when the run has nothing to draw with.
        if (!options_.screenshot) bad("screenshot: this run has no display to draw with");
        std::string error;
        if (!options_.screenshot(c.file, error)) bad(error);
    }
    // Stores a copy of the position under the name as written, so expect travelled must spell the
    // name the same way. Marking again replaces the earlier point.
    void operator()(const cmd::Mark& c) { marks_[c.object] = object_or_fail(c.object).position(); }
    void operator()(const cmd::Goto& c);
    void operator()(const cmd::AdsMode& c) { engine_.ads.manual = c.manual; }
    void operator()(const cmd::AdLoad& c) {
        need_manual_ads();
        // A refused advert step fails with status 1, since it depends on what the game has done;
        // forgetting "ads manual" is a bad line with status 2.
        if (!engine_.ads.manual_load(c.kind))
            failed(current_->source + ": no " + kind_name(c.kind) + " advert is loading");
    }
    void operator()(const cmd::AdFail& c) {
        need_manual_ads();
        if (!engine_.ads.manual_fail(engine::AdKind::interstitial, c.message))
            failed(current_->source + ": no interstitial advert is loading");
    }
    void operator()(const cmd::AdReward&) {
        need_manual_ads();
        if (!engine_.ads.manual_reward())
            failed(current_->source + ": no rewarded advert is shown, or it has already paid its reward");
    }
    void operator()(const cmd::AdClose& c) {
        need_manual_ads();
        if (!engine_.ads.manual_close(c.kind))
            failed(current_->source + ": no " + kind_name(c.kind) + " advert is shown");
    }
    void operator()(const cmd::Watch& c);
    void operator()(const cmd::Print& c);
    void operator()(const cmd::ExpectScreen& c) {
        const std::string& now = engine_.screen();
        expectation(now == c.screen, now.empty() ? "no screen is loaded" : "the screen is " + now);
    }
    void operator()(const cmd::ExpectCompare& c);
    void operator()(const cmd::ExpectActive& c) {
        engine::Object* o = find(c.object);
        // expectation(false, ...) throws, so `o` is not null on the next line. The other
        // expectations rely on this as well.
        if (!o) expectation(false, no_object(c.object));
        expectation(o->is_active() == c.active, c.object + (o->is_active() ? " is active" : " is inactive"));
    }
    void operator()(const cmd::ExpectPrefs& c);
    void operator()(const cmd::ExpectNoPrefs& c);
    void operator()(const cmd::ExpectLog& c);
    void operator()(const cmd::ExpectNear& c);
    void operator()(const cmd::ExpectTravelled& c);

private:
    struct Watched {
        Var var;
        // The reading traced last, or the one taken when the watch began.
        Reading last;
    };
    // The one live instance of a script type, and the field a Class#field names.
    struct Instance {
        // Set only when exactly one instance was found; otherwise null, with the reason in
        // `missing`. `field` is filled in both cases.
        engine::Component* component = nullptr;
        const engine::FieldInfo* field = nullptr;
        std::string missing;  // why there is no single instance
    };

    // The game time the scenario can take at most (its waits, frames and goto timeouts) stays
    // within a year; past that it is refused before anything runs, at the line that passes it.
    RunResult check_length() const {
        // At 50 frames a second "frames 500" adds 10 s. A goto adds its whole timeout, 60 s unless
        // written, even if the walk would end sooner. A total of exactly one year still passes.
        double total = 0.0;
        for (const Command& c : scenario_.commands) {
            if (const auto* w = std::get_if<cmd::Wait>(&c.action)) total += w->seconds;
            if (const auto* f = std::get_if<cmd::Frames>(&c.action))
                total += static_cast<double>(f->count) * frame_time_;
            if (const auto* g = std::get_if<cmd::Goto>(&c.action)) total += g->timeout;
            if (total > max_run_seconds)
                return {2, scenario_.file + ":" + std::to_string(c.line) + ": " + c.source +
                               ": the scenario runs past a year of game time (31536000 s) here"};
        }
        return {};
    }

    void ensure_screen() {
        if (started_) return;
        // Set before the attempt, so that the first screen is opened at most once in a run.
        started_ = true;
        // With no first screen the run goes on without one, and commands that need an object
        // report that no screen is loaded.
        if (options_.first_screen.empty()) return;
        std::string error;
        if (!engine_.open_screen_now(options_.first_screen, &error)) bad(error);
    }

    void frame() { frame(frame_time_); }
    void frame(double seconds) {
        // The order matters: the frame uses the input queued so far, and only then are the
        // held-back releases pushed, so that the next frame sees them.
        engine_.run_frame(seconds);
        for (const engine::PointerEvent& e : after_next_frame_) engine_.input.push_pointer(e);
        after_next_frame_.clear();
        // Tested before the watches, so that a game that has stopped with a fatal error is
        // reported and not read any further.
        if (!engine_.fatal_error().empty()) bad(engine_.fatal_error());
        check_watches();
    }

    template <typename T>
    T* first_enabled() const {
        // Goes through the objects in the scene's order, so the first match wins when a screen has
        // several.
        engine::Scene* s = engine_.scene();
        if (!s) return nullptr;
        for (const auto& o : s->objects())
            if (T* t = o->get_component<T>(); t && t->is_active_and_enabled()) return t;
        return nullptr;
    }
    // The look area: the first active pointer area that is not a joystick.
    engine::PointerArea* look_area() const {
        engine::Scene* s = engine_.scene();
        if (!s) return nullptr;
        for (const auto& o : s->objects())
            for (const auto& c : o->components())
                if (auto* a = dynamic_cast<engine::PointerArea*>(c.get());
                    a && !dynamic_cast<engine::Joystick*>(a) && a->is_active_and_enabled())
                    return a;
        return nullptr;
    }


    void need_manual_ads() {
        if (!engine_.ads.manual) bad("the advert provider simulates by itself; write \"ads manual\" before this line");
    }
    static std::string kind_name(engine::AdKind k) {
        return k == engine::AdKind::interstitial ? "interstitial" : "rewarded";
    }

    engine::Object* find(const std::string& name) const {
        engine::Scene* s = engine_.scene();
        return s ? s->find_named(name) : nullptr;
    }
    std::string no_object(const std::string& name) const {
        // Separates the three reasons a lookup can fail: no screen, a name shared by several
        // objects, and a name that is not there.
        if (!engine_.scene() || engine_.screen().empty()) return "no screen is loaded";
        std::string ambiguous;
        // Looks the name up a second time for the sake of `ambiguous`, which receives the
        // candidates when the name fits several objects.
        engine_.scene()->find_named(name, &ambiguous);
        if (!ambiguous.empty())
            return "the name " + json_text(name) + " stands for several objects on screen " + engine_.screen() + " (" +
                   ambiguous + "); write its path";
        return "no object named " + json_text(name) + " on screen " + engine_.screen();
    }
    engine::Object& object_or_fail(const std::string& name) const {
        engine::Object* o = find(name);
        // Gives a reference, so callers need no null check; a missing object ends the run with
        // status 1.
        if (!o) failed(current_->source + ": " + no_object(name));
        return *o;
    }

    // A control the user can reach: present, active, enabled and topmost at its centre.
    template <typename Control>
    Control& reachable(const std::string& name, const char* kind);

    // Queues press and release together for the next frame. The finger is not entered in
    // fingers_down_, as it is up again at once.
    void click(engine::Vec2 at) {
        int finger = free_finger();
        engine_.input.push_pointer({engine::PointerEvent::Kind::down, finger, at});
        engine_.input.push_pointer({engine::PointerEvent::Kind::up, finger, at});
    }
    int free_finger() const {
        // The lowest id not held: with fingers 0, 1 and 3 down it is 2.
        int id = 0;
        while (fingers_down_.contains(id)) ++id;
        return id;
    }

    Reading read(const Var& v);
    Reading read_property(const std::string& name, const std::string& property);
    Instance instance(const Var& v);
    void check_watches() {
        // Runs once after each frame, so a value that changes and returns within one frame leaves
        // no trace. read() can throw Stop, which is then reported at the command that ran the
        // frame.
        for (Watched& w : watches_) {
            Reading now = read(w.var);
            if (now == w.last) continue;
            w.last = now;
            trace_watch(w);
        }
    }
    void trace_watch(const Watched& w) {
        if (engine_.trace.is_open()) engine_.trace.emit("watch", {{"var", w.var.text}}, "value", json(w.last));
    }

    // Traces the expectation and, when it does not hold, ends the run with `why`.
    void expectation(bool ok, const std::string& why) {
        // Both outcomes are traced, but the message is added only to a failure.
        if (engine_.trace.is_open()) {
            engine::TraceFields f{{"line", current_->line}, {"ok", ok}};
            if (!ok) f.emplace_back("message", why);
            engine_.trace.emit("expect", f);
        }
        // Does not return when `ok` is false, which callers use as their null check.
        if (!ok) failed(current_->source + ": " + why);
    }

    engine::Engine& engine_;
    const Scenario& scenario_;
    RunnerOptions options_;
    double frame_time_;
    const Command* current_ = nullptr;
    bool started_ = false;  // the first screen is open, or the scenario opens it
    std::size_t log_start_ = 0;
    engine::AdCounts ads_start_;
    int links_start_ = 0;
    std::set<int> fingers_down_;
    std::vector<engine::PointerEvent> after_next_frame_;   // pushed once the next frame has run
    // Positions by object name. Nothing clears them during a run, so they outlast a change of
    // screen.
    std::map<std::string, engine::Vec3> marks_;
    std::vector<Watched> watches_;
    GotoDriver goto_;  // kept between gotos for its path buffers
};

// ---- time

void Runner::operator()(const cmd::Wait& c) {
    // Whole frames until the game clock has moved on by the time asked for. A game that stops
    // its clock (time scale 0) would never get there; the wait then ends when that much time
    // has passed at the fixed frame time.
    const double target = engine_.time.now() + c.seconds;
    // "wait 1" at 50 frames a second and normal speed runs 50 frames. The 1e-9 takes up rounding
    // in the summed clock, which could otherwise cost one more frame. "wait 0" runs none.
    double unscaled = 0.0;
    while (engine_.time.now() < target - 1e-9) {
        const double before = engine_.time.now();
        frame();
        unscaled += frame_time_;
        // Both conditions are needed. At half speed the clock still moves, so "wait 1" goes on for
        // about 100 frames at 50 a second; only a clock that stood still in this frame lets the
        // unscaled time end the wait.
        if (engine_.time.now() <= before && unscaled >= c.seconds - 1e-9) break;
    }
}

// Frames until the player has walked there, or the game takes its movement away; TIMEOUT
// counts frames at the fixed frame time, so a game that stops its clock still times out.
void Runner::operator()(const cmd::Goto& c) {
    const std::string& line = current_->source;
    // The position is copied once, so the walk heads for where the object was at the start and
    // does not follow it.
    engine::Vec3 target = c.object ? object_or_fail(*c.object).position() : c.point;
    GotoRig rig;
    // The walker is the object named "Player"; a screen without one fails here.
    rig.player = &object_or_fail("Player");
    rig.stick = first_enabled<engine::Joystick>();
    if (!rig.stick) failed(line + ": no active joystick on this screen");
    rig.look_area = look_area();
    if (!rig.look_area) failed(line + ": no active look area on this screen");
    // The look finger must differ from the fingers the scenario already holds down.
    rig.finger = free_finger();
    std::string error;
    if (!goto_.begin(engine_, rig, target, frame_time_, error)) failed(line + ": " + error);
    // Declared after begin() has succeeded, so end() is not called for a walk that never began.
    // The destructor also runs when failed() or frame() throws.
    struct Release {  // the stick lets go however the walk ends
        GotoDriver& driver;
        ~Release() { driver.end(); }
    } release{goto_};
    double elapsed = 0.0;
    GotoDriver::Status status;
    // The status is read before the timeout is tested, so arriving on the last allowed frame
    // counts as arrival.
    while ((status = goto_.status()) == GotoDriver::Status::walking) {
        if (elapsed >= c.timeout - 1e-9)
            failed(line + ": not there after " + number_text(c.timeout) + " s; Player is at " +
                   vec_text(goto_.player_position()) + ", " + number_text(goto_.distance_left()) + " from " +
                   vec_text(goto_.goal()) + " (horizontally)");
        // Steering has to come before the frame that uses it, and observing after it, when the
        // player has moved.
        goto_.steer();
        frame();
        goto_.observe();
        elapsed += frame_time_;
    }
    // Leaving the loop with a status other than failed counts as having arrived.
    if (status == GotoDriver::Status::failed) failed(line + ": " + goto_.failure());
}

// ---- input

template <typename Control>
Control& Runner::reachable(const std::string& name, const char* kind) {
    // The checks go from the object to its control and then to what lies over it, so the message
    // names the first obstacle. The result is valid until something removes the control, so use it
    // before another frame runs.
    engine::Object& o = object_or_fail(name);
    const std::string& line = current_->source;
    if (!o.is_active()) failed(line + ": " + name + " is inactive");
    if (engine_.ads.is_showing()) failed(line + ": " + name + " is covered by the advert panel");
    auto* control = o.get_component<Control>();
    if (!control) failed(line + ": " + name + " has no " + kind);
    if (!control->enabled()) failed(line + ": the " + kind + " of " + name + " is disabled");
    engine::Vec2 centre = engine::screen_rect(o).center();
    const engine::Scene& scene = *engine_.scene();
    // A press at the centre has to land on this very object. When it does not, hit_target is asked
    // only to name the cover in the message.
    if (engine_.ui.hit_widget(scene, centre) != &o) {
        engine::Object* cover = engine_.ui.hit_target(scene, centre);
        std::string at = " at (" + number_text(centre.x) + ", " + number_text(centre.y) + ")";
        failed(line + ": " + name + " is hidden" +
               (cover ? " behind " + cover->name() + at : at + ": nothing there takes a press"));
    }
    return *control;
}

void Runner::operator()(const cmd::Press& c) {
    reachable<engine::Button>(c.object, "Button");
    // find() cannot give null here, because reachable() has just found the same name.
    click(engine::screen_rect(*find(c.object)).center());
}

void Runner::operator()(const cmd::SetSlider& c) {
    auto& slider = reachable<engine::Slider>(c.object, "Slider");
    if (!slider.interactable) failed(current_->source + ": the Slider of " + c.object + " is not interactable");
    // The change is queued for the UI and not made now. The slider may be gone by the time the
    // entry runs, so it is held through a Ref and tested; the value is copied into the lambda.
    engine_.ui.pending_user_changes.push_back([ref = engine::Ref<engine::Slider>(&slider), v = c.value] {
        if (engine::Slider* s = ref.get()) s->set_value_from_user(v);
    });
}

void Runner::operator()(const cmd::SetToggle& c) {
    auto& toggle = reachable<engine::Toggle>(c.object, "Toggle");
    if (!toggle.interactable) failed(current_->source + ": the Toggle of " + c.object + " is not interactable");
    // Queued through a Ref for the same reason as the slider's change.
    engine_.ui.pending_user_changes.push_back([ref = engine::Ref<engine::Toggle>(&toggle), on = c.on] {
        if (engine::Toggle* t = ref.get()) t->set_is_on_from_user(on);
    });
}

// ---- reading and writing VARs

Runner::Instance Runner::instance(const Var& v) {
    // An unknown script type or field is a mistake in the line and ends the run with status 2. A
    // wrong number of instances depends on the game's state, so it is handed back in `missing` and
    // the caller decides.
    const engine::ComponentType* type = engine::registry().find(v.left);
    if (!type) bad("no script type named " + json_text(v.left));
    Instance result;
    result.field = type->find_field(v.right);
    if (!result.field) {
        std::string names;
        for (const auto& f : type->fields) names += (names.empty() ? "" : ", ") + f.name;
        bad(v.left + " has no field " + json_text(v.right) + (names.empty() ? "" : "; its fields: " + names));
    }
    int count = 0;
    if (engine::Scene* s = engine_.scene())
        for (const auto& o : s->objects()) {
            // An object already marked as destroyed can still be in the list and must not count as
            // live.
            if (o->is_destroyed()) continue;
            for (const auto& c : o->components())
                if (c->type() == type) {
                    // Overwritten by each further match; with more than one, the check below drops
                    // it, as the choice would be arbitrary.
                    result.component = c.get();
                    ++count;
                }
        }
    // For two instances the reason reads like "2 live Door on screen Menu; Door#open needs exactly
    // one".
    if (count != 1) {
        result.component = nullptr;
        result.missing = (count == 0 ? "no live " : std::to_string(count) + " live ") + v.left + " on screen " +
                         engine_.screen() + (count == 0 ? "" : "; " + v.text + " needs exactly one");
    }
    return result;
}

// The property must have passed is_property() first. An absent object or component gives a missing
// Reading with the reason, so a watch can go on until the object appears.
Reading Runner::read_property(const std::string& name, const std::string& property) {
    engine::Object* o = find(name);
    if (!o) return Reading::missing(no_object(name));
    auto lacks = [&](const char* what) { return Reading::missing(name + " has no " + what); };
    if (property == "active") return Reading::of_bool(o->is_active());
    if (property == "x") return Reading::of(o->position().x);
    if (property == "y") return Reading::of(o->position().y);
    if (property == "z") return Reading::of(o->position().z);
    if (property == "yaw" || property == "pitch") {
        engine::Vec3 e = engine::to_euler_degrees(o->rotation());
        float a = property == "yaw" ? e.y : e.x;
        // Brings the angle into the range from -180 to 180: 270 reads as -90 and 350 as -10.
        return Reading::of(std::remainder(a, 360.0f));
    }
    if (property == "text") {
        // Searches the children too, so a button can be asked for the label below it. The other
        // properties look at the object's own components.
        auto* t = o->get_component_in_children<engine::Text>();
        return t ? Reading::of_text(t->text) : lacks("Text");
    }
    if (property == "value") {
        auto* s = o->get_component<engine::Slider>();
        return s ? Reading::of(s->value()) : lacks("Slider");
    }
    if (property == "on") {
        auto* t = o->get_component<engine::Toggle>();
        return t ? Reading::of_bool(t->is_on()) : lacks("Toggle");
    }
    if (property == "playing" || property == "mute") {
        auto* a = o->get_component<engine::AudioSource>();
        if (!a) return lacks("AudioSource");
        return Reading::of_bool(property == "playing" ? a->is_playing() : a->mute());
    }
    if (property == "enabled") {
        engine::Component* c = enable_switch(*o);
        return c ? Reading::of_bool(c->enabled()) : lacks("component with an enable switch");
    }
    if (property == "kinematic") {
        auto* b = o->get_component<engine::Rigidbody>();
        return b ? Reading::of_bool(b->is_kinematic()) : lacks("Rigidbody");
    }
    // Reached for "trigger", the one name of the list without a branch above.
    auto* collider = o->get_component<engine::Collider>();
    return collider ? Reading::of_bool(collider->is_trigger()) : lacks("Collider");
}

Reading Runner::read(const Var& v) {
    using K = Var::Kind;
    // These counts cover the engine's whole life, so each case below subtracts the count from the
    // start of the run.
    const engine::AdCounts& ads = engine_.ads.counts();
    switch (v.kind) {
        case K::screen:
            return Reading::of_text(engine_.screen());
        case K::time:
            return Reading::of(engine_.time.now());
        case K::frame:
            return Reading::of(static_cast<double>(engine_.time.frame()));
        case K::listener_volume:
            return Reading::of(engine_.listener.volume);
        case K::ambient: {
            engine::Scene* s = engine_.scene();
            if (!s) return Reading::missing("no screen is loaded");
            engine::Vec3 a = s->settings.ambient;
            return Reading::of_numbers({a.x, a.y, a.z});
        }
        case K::ads_initialized:
            return Reading::of(ads.initialized - ads_start_.initialized);
        case K::ads_interstitial_requests:
            return Reading::of(ads.interstitial_requests - ads_start_.interstitial_requests);
        case K::ads_interstitial_shows:
            return Reading::of(ads.interstitial_shows - ads_start_.interstitial_shows);
        case K::ads_rewarded_requests:
            return Reading::of(ads.rewarded_requests - ads_start_.rewarded_requests);
        case K::ads_rewarded_shows:
            return Reading::of(ads.rewarded_shows - ads_start_.rewarded_shows);
        case K::links_opened:
            return Reading::of(engine_.links.opened() - links_start_);
        case K::links_last:
            // A link opened before this run must not show, so the text stays empty until the run
            // has opened one itself.
            return Reading::of_text(engine_.links.opened() > links_start_ ? engine_.links.last() : std::string());
        case K::caption:
            return Reading::of_text(engine_.overlay.caption);
        case K::advert: {
            const engine::OverlayPanel& panel = engine_.overlay.advert;
            if (!panel.shown) return Reading::of_text("");
            std::string body = panel.body;
            // Line breaks become spaces, because a scenario's word cannot hold one.
            std::replace(body.begin(), body.end(), '\n', ' ');
            return Reading::of_text(panel.title + ": " + body);
        }
        case K::field: {
            Instance i = instance(v);
            if (!i.component) return Reading::missing(i.missing);
            auto value = i.field->read(*i.component);
            // A field whose reader gives no value is a bad line, not a missing one, so a watch on
            // it ends the run.
            if (!value) bad(v.text + " cannot be read");
            return from_tool(*value);
        }
        case K::dotted:
            break;
    }
    // The whole text is looked up as a shared variable first, which therefore wins over an
    // object's property written the same way.
    if (const engine::SharedVariable* shared = engine::registry().find_variable(v.text))
        return from_tool(shared->read());
    // An unknown property is an error in the line, status 2, whatever objects exist. Only after
    // this is the object looked for, and its absence is merely a missing value.
    if (!is_property(v.right))
        bad("no shared variable named " + v.text + ", and " + json_text(v.right) + " is not an object property (" +
            property_list() + ")");
    return read_property(v.left, v.right);
}

void Runner::operator()(const cmd::Set& c) {
    const Var& v = c.var;
    const std::string cannot = "; set writes Class.name, Class#field or NAME.active";
    if (v.kind == Var::Kind::field) {
        Instance i = instance(v);
        // read() reports a missing instance as a value, but a write has nowhere to go, so the run
        // fails.
        if (!i.component) failed(current_->source + ": " + i.missing);
        auto write = [&](const engine::ToolValue& value) { return i.field->write(*i.component, value); };
        // False means that the field took neither the number nor the text; `expected` tells the
        // reader what it wants.
        if (!write_value(write, c.value))
            bad(v.text + " does not take " + json_text(c.value.text) + " (" + i.field->expected + ")");
        return;
    }
    if (v.kind != Var::Kind::dotted) bad(v.text + " cannot be set" + cannot);
    // The same order as in read(), so that set and expect reach the same target for the same text.
    if (const engine::SharedVariable* shared = engine::registry().find_variable(v.text)) {
        if (!write_value(shared->write, c.value)) bad(v.text + " does not take " + json_text(c.value.text));
        return;
    }
    if (v.right == "active") {
        if (!c.value.number) bad(v.text + " takes 1 or 0 (true or false), not " + json_text(c.value.text));
        // Each number but 0 switches the object on.
        object_or_fail(v.left).set_active(*c.value.number != 0.0);
        return;
    }
    // Tells a property that can be read but not set, such as Player.x, from a name that is no
    // property at all.
    if (is_property(v.right)) bad(v.text + " cannot be set" + cannot);
    bad("no shared variable named " + v.text + ", and " + json_text(v.right) + " is not an object property (" +
        property_list() + ")");
}

// ---- watch and print

void Runner::operator()(const cmd::Watch& c) {
    // The first reading is traced at once, so the trace holds a starting value even if nothing
    // changes later.
    watches_.push_back({c.var, read(c.var)});
    trace_watch(watches_.back());
}

void Runner::operator()(const cmd::Print& c) {
    // Builds one JSON object with the values in the order written, such as
    // {"screen":"Menu","time":1.5}. It goes to the trace when that is open and to stderr
    // otherwise.
    std::string values = "{";
    for (std::size_t i = 0; i < c.vars.size(); ++i)
        values += (i ? "," : "") + json_text(c.vars[i].text) + ":" + json(read(c.vars[i]));
    values += "}";
    if (engine_.trace.is_open())
        engine_.trace.emit("print", {}, "values", values);
    else
        std::cerr << scenario_.file << ":" << current_->line << ": print " << values << "\n";
}

// ---- expectations

void Runner::operator()(const cmd::ExpectCompare& c) {
    Reading r = read(c.var);
    const std::string& name = c.var.text;
    switch (r.kind) {
        case Reading::Kind::missing:
            // A missing value fails under each operator, != included: "expect Door.x != 5" does
            // not pass because there is no Door.
            expectation(false, r.text);
            return;
        case Reading::Kind::number:
            // A text against a number is a mistake in the line, status 2, and not a failed
            // expectation. The parser could not see it, as it does not know the value's kind.
            if (!c.value.number) bad(name + " is a number; " + json_text(c.value.text) + " is not one");
            expectation(holds(r.number, c.op, *c.value.number), name + " is " + number_text(r.number));
            return;
        case Reading::Kind::text: {
            if (c.op != Op::eq && c.op != Op::ne)
                bad(name + " is a text; " + op_text(c.op) + " compares numbers (texts compare with == and !=)");
            // Texts must match exactly, case and spaces included.
            bool same = r.text == c.value.text;
            expectation(c.op == Op::eq ? same : !same, name + " is " + json_text(r.text));
            return;
        }
        case Reading::Kind::numbers: {
            std::vector<double> want;
            bool well_formed = true;
            std::istringstream in(c.value.text);
            for (std::string w; in >> w;) {
                char* end = nullptr;
                double d = std::strtod(w.c_str(), &end);
                // strtod stops at the first character it cannot use, so the end pointer catches
                // "0.2x"; isfinite turns away "inf" and "nan", which strtod accepts.
                well_formed = well_formed && end == w.c_str() + w.size() && std::isfinite(d);
                want.push_back(d);
            }
            // The counts must match before the loop below indexes both lists. `ambient` has three
            // numbers, so "0.2 0.2" is a bad line.
            well_formed = well_formed && want.size() == r.numbers.size();
            if (!well_formed || (c.op != Op::eq && c.op != Op::ne))
                bad(name + " is " + std::to_string(r.numbers.size()) +
                    " numbers; compare them with == or != and "
                    "write them in quotes, e.g. \"0.2 0.2 0.25\"");
            bool same = true;
            // Each pair is compared within the tolerance. == needs them all to agree; != holds as
            // soon as one differs.
            for (std::size_t i = 0; i < want.size(); ++i) same = same && holds(r.numbers[i], Op::eq, want[i]);
            expectation(c.op == Op::eq ? same : !same, name + " is " + shown(r));
            return;
        }
    }
}

void Runner::operator()(const cmd::ExpectPrefs& c) {
    auto stored = engine_.prefs.find(c.key);
    // Throws when the key is absent, so `stored` holds a value below.
    if (!stored) expectation(false, "the store does not hold " + c.key);
    const auto* whole = std::get_if<std::int32_t>(&*stored);
    // Integers and floats are compared as doubles, so "expect prefs level 3" accepts a stored 3 or
    // 3.0; the type appears only in the message.
    double value = whole ? *whole : std::get<float>(*stored);
    expectation(holds(value, Op::eq, c.value),
                "the store holds " + c.key + " = " + number_text(value) + (whole ? " (int)" : " (float)"));
}

void Runner::operator()(const cmd::ExpectNoPrefs& c) {
    auto stored = engine_.prefs.find(c.key);
    if (!stored) {
        // The good case goes through expectation() too, so that the trace has an entry for it.
        expectation(true, {});
        return;
    }
    const auto* whole = std::get_if<std::int32_t>(&*stored);
    expectation(false, "the store holds " + c.key + " = " + number_text(whole ? *whole : std::get<float>(*stored)));
}

void Runner::operator()(const cmd::ExpectLog& c) {
    const auto& lines = engine_.log.lines();
    bool found = false;
    // Begins at the lines written since the run started; std::min guards against a log that has
    // become shorter since. A line has to be equal as a whole: "Day" does not match "Day 1".
    for (std::size_t i = std::min(log_start_, lines.size()); i < lines.size() && !found; ++i)
        found = lines[i] == c.text;
    expectation(found == c.present, found ? "the log has that line" : "no log line is equal to it");
}

void Runner::operator()(const cmd::ExpectNear& c) {
    engine::Object* o = find(c.object);
    if (!o) expectation(false, no_object(c.object));
    engine::Vec3 at = o->position();
    // Converts to double before subtracting, which keeps rounding out of the distance. It is the
    // straight line in all three axes, height included.
    double d = glm::distance(glm::dvec3(at), glm::dvec3(c.point));
    expectation(d <= c.distance + tolerance, c.object + " is at " + vec_text(at) + ", " + number_text(d) + " away");
}

void Runner::operator()(const cmd::ExpectTravelled& c) {
    auto mark = marks_.find(c.object);
    // A forgotten mark is a mistake in the scenario, hence status 2.
    if (mark == marks_.end()) bad("no mark for " + c.object + " before this line; write mark " + c.object + " first");
    engine::Object* o = find(c.object);
    if (!o) expectation(false, no_object(c.object));
    // The straight line from the mark to the present position, not the length of the path: walking
    // 5 out and 5 back gives 0.
    double d = glm::distance(glm::dvec3(o->position()), glm::dvec3(mark->second));
    expectation(holds(d, c.op, c.distance), c.object + " travelled " + number_text(d));
}

}  // namespace

// ---- the public functions

RunResult run_scenario(engine::Engine& engine, const Scenario& scenario, const RunnerOptions& options) {
    // The Runner lives for this one call, so marks, watches and held fingers do not carry over to
    // another scenario.
    Runner runner(engine, scenario, options);
    return runner.run();
}

// Hooks the store's write and flush callbacks so that changes appear in the trace, replacing
// callbacks set earlier. Both capture the engine by reference, so it has to outlive them.
void trace_prefs(engine::Engine& engine) {
    using Value = engine::Prefs::Value;
    // Shared ownership keeps the map alive after this function returns, for as long as the
    // callback holds it. std::less<> lets find() take a string_view without building a string.
    auto last = std::make_shared<std::map<std::string, Value, std::less<>>>();
    engine.prefs.on_write = [&engine, last](std::string_view key, const Value& value) {
        // Returns before recording the value, so a write made while the trace is closed does not
        // suppress the same write once it is open.
        if (!engine.trace.is_open()) return;
        auto it = last->find(key);
        // Writing the value last traced for this key again is not a change: 3, 3, 4 gives two
        // entries.
        if (it != last->end() && it->second == value) return;
        (*last)[std::string(key)] = value;
        const auto* whole = std::get_if<std::int32_t>(&value);
        engine.trace.emit(
            "prefs",
            {{"key", key}, {"value", whole ? engine::TraceValue(*whole) : engine::TraceValue(std::get<float>(value))}});
    };
    engine.prefs.on_flush = [&engine] { engine.trace.emit("flush"); };
}

bool place_object(engine::Object& object, engine::Vec3 position, std::optional<float> yaw) {
    // Bodies follow: kinematic ones take their object's pose at the next physics step, and
    // moving a dynamic body's object teleports it. An agent's place on the mesh overrides its
    // object's, so an agent is moved by its warp.
    object.set_position(position);
    // Without a yaw the rotation is left alone; with one, the whole rotation is replaced and not
    // only its turn about the vertical.
    if (yaw) {
        object.set_rotation(engine::from_yaw_degrees(*yaw));
        // A first-person body turns towards its look's target every frame: the warp turns the
        // target too, or the next frame would turn the body back.
        if (auto* body = object.get_component<game::FirstPersonBody>())
            body->mouseLook.m_CharacterTargetRot = object.local_rotation();
    }
    engine::NavAgent* agent = object.get_component<engine::NavAgent>();
    // Without an agent that is active and enabled, the position set above is final and the placing
    // has succeeded.
    if (!agent || !agent->is_active_and_enabled()) return true;
    // Comes after set_position, since the agent's place overrides the object's. False means the
    // warp was refused, and the caller reports it.
    return agent->warp(position);
}

}  // namespace app
