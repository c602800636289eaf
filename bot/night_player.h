#pragma once
// The built-in player's night in the house: it works towards the escape, step by step, and
// keeps away from the bear.
//
// The steps: put the lights out at the switch (which also ends the beams for the night), fetch
// the key and take the padlock off, fetch the hammer and knock the stick out, fetch the
// flashlight and walk into the door. It carries one item at a time, dropping the one in hand a
// few metres before the next pick-up (so the bear, drawn to a dropped item, is called off by
// the next pick-up at once). Of the orders the steps can come in, it takes the one with the
// shortest walk, counting each lit beam crossed before the lights are out as a long detour, and
// plans again after every step and after every hiding.
//
// Walks go through the scenario runner's goto driver (the stick and the look area only). Before
// a lit beam the walk stops and waits until the beam has just gone dark.
//
// A night starts with a few seconds of listening where the player stands, off the bear's
// rounds. While the bear is perceived the player forecasts its way: the place of its rounds its
// walk points at and the next one after it, walked at the speed it has been seen to walk, and
// trusted for a dozen seconds once out of sense. Every half second it asks whether the next
// seconds of its own walk keep out of the bear's notice along that way (a box 4 m ahead of the
// bear, 2 m behind, 3 m to each side, on its floor); if not, it stands aside in the nearest
// room off the bear's rounds that stays clear, and goes on once the way is. When the bear comes
// near all the same (in sight or heard, on its floor) or a beam has burnt the player (which
// sends the bear), it stands aside, or, with the bear within a few metres, runs to the hiding
// place that keeps clearest of the bear's way with the most time to spare, hides, and comes out
// once the bear has not been perceived for a while. After a minute without a step done it
// takes its chances. A body that catches on a step's edge backs off and goes on. Once the
// joystick leaves the screen (the capture or the escape has begun) it lets go of everything.
//
// Progress that outlives a night (the padlock off, the stick out) is kept in Memory, which the
// whole game's player owns. A button that does not show where it should tells the player that
// the work is done already: the padlock button stays away once the padlock is off.

#include <array>
#include <string>
#include <vector>

#include "app/goto_driver.h"
#include "bot/house.h"
#include "bot/senses.h"

namespace engine {
class Engine;
class NavWorld;
}

namespace bot {

class NightPlayer {
public:
    struct Memory {
        bool padlock_off = false;
        bool stick_out = false;
        float bear_speed = 2.5f;  // the fastest the bear has been seen to walk, in metres a second
    };
    struct Stats {
        int hides = 0;  // times it hid
        int burns = 0;  // times a beam burnt it
    };

    // The game screen has just been loaded.
    void begin(engine::Engine& engine, Memory& memory);
    void before_frame(engine::Engine& engine);
    void after_frame(engine::Engine& engine);
    // Lets go of the stick and any finger, and plays no more this night.
    void let_go(engine::Engine& engine);
    const Stats& stats() const { return stats_; }
    const Senses& senses() const { return senses_; }
    const char* mode_text() const { return mode_name(mode_); }

    enum class StepKind { lights, pick, padlock, stick, door };
    struct Step {
        StepKind kind;
        house::Item item = house::Item::none;  // for pick
    };

private:
    enum class Mode { work, aside, flee, hiding, hidden, leaving, out };
    enum class Phase { walk, act, confirm };

    // Planning.
    void replan();
    float leg_cost(engine::Vec3 from, engine::Vec3 to);
    float way_cost(const std::vector<engine::Vec3>& corners) const;  // a measured way's length, beams included
    float known_leg_cost(engine::Vec3 from, engine::Vec3 to);  // its way measured once a night
    engine::Vec3 step_target(const Step& step);
    engine::Vec3 pick_stand(house::Item item);

    // Doing.
    void work();
    void start_step();
    void finish_step();
    // The padlock off or the stick out stays done for the nights after.
    void remember_done(StepKind kind);
    void act(const Step& step);
    void flee();
    bool in_danger() const;
    // After long waiting without a step done the player takes its chances: it walks on when the
    // forecast of the bear's way says wait and comes out of hiding when the bear is not close.
    // Waiting longer still (at once against a bear faster than itself), it flees only from the
    // bear it perceives, not from the forecast.
    bool bold() const;
    bool desperate() const;
    double patience() const;
    bool outpaced() const;  // the bear has been seen to walk faster than the player
    // Where the bear may be going: a way for each place of its rounds that its walk may be
    // making for (the one its walk points at, or each of them while that is unclear), on round
    // the places after it; renewed while the bear is perceived, and a way given up once the bear
    // should be perceived along it and is not. Its place at game time `t` along way `way`.
    void forecast_bear();
    // `measured`: each way's points already hold the way from `from` to its place.
    void set_bear_ways(engine::Vec3 from, const float* along, bool measured);
    bool bear_known(double t) const;
    bool bear_at(std::size_t way, double t, engine::Vec3& at, engine::Vec3& heading) const;
    // Whether any of the ways puts the bear's notice, grown by `margin`, over `p` at time `t`.
    bool noticed_at(engine::Vec3 p, double t, float margin) const;
    // Whether walking the way to `target` now keeps clear of the bear on its way, and then
    // standing there for `stay` seconds.
    bool clear_of_bear(engine::Vec3 target, float stay);
    // The way from where the player stands to `target`, from a way measured before while the
    // player is on it; false when there is none.
    bool way_from_here(engine::NavWorld& nav, engine::Vec3 p, engine::Vec3 target, std::vector<engine::Vec3>& way);
    void stand_aside();
    void choose_hide();
    bool safe_to_come_out();
    // A place to wait in on the way to the step while its way is not clear.
    bool choose_refuge(engine::Vec3& at, const house::Hide*& hide);
    bool take_refuge();  // chooses one and makes for it
    void go_to_refuge();

    // Walking.
    void walk_to(engine::Vec3 target);
    void stop_walking();
    // The walk's frame: false when it is standing (arrived, failed, or waiting at a beam).
    void steer_walk();
    const BeamView* beam_ahead();
    // Fleeing with the bear close behind.
    bool pressed_hard() const;

    double now() const;
    engine::NavWorld* nav_world() const;  // the screen's, or null
    // Whether a hiding place may be run to: the first bed is not while a beam burns the player.
    bool offered(const house::Hide& hide) const;
    double in_phase() const { return now() - phase_at_; }
    void set_phase(Phase phase);
    void set_mode(Mode mode);
    bool press(const char* button);
    bool in_reach(house::Item item, float slack) const;
    void drop();
    // A "bot" event in the trace (when it is open): what it decided, where it and the bear are.
    void note(const std::string& what);
    static const char* mode_name(Mode mode);
    static const char* step_name(const Step& step);

    engine::Engine* engine_ = nullptr;
    Memory* memory_ = nullptr;
    Senses senses_;
    Stats stats_;
    app::GotoDriver driver_;
    app::GotoRig rig_;

    Mode mode_ = Mode::work;
    Phase phase_ = Phase::walk;
    double phase_at_ = 0.0, mode_at_ = 0.0;
    std::vector<Step> plan_;
    std::size_t step_ = 0;
    int step_tries_ = 0;
    int door_misses_ = 0;

    bool walking_ = false;      // a walk is under way (perhaps waiting at a beam)
    bool held_ = false;         // waiting before a lit beam
    bool steered_ = false;      // the driver steered before this frame
    bool arrived_ = false;      // the last walk has arrived
    bool walk_failed_ = false;  // the last walk could not go on
    engine::Vec3 walk_target_{0.0f};
    bool via_approach_ = false;  // the door step walks to the approach point first
    bool dropping_ = false;      // the drop button was pressed, the item not yet let go
    double drop_at_ = 0.0;
    std::vector<engine::Vec3> corners_;  // leg_cost's path, reused
    std::vector<engine::Vec3> route_;    // the way of the walk, for the beams on it
    double stuck_at_ = 0.0;              // the last look at whether the walk gets anywhere
    engine::Vec3 stuck_from_{0.0f};
    bool backing_off_ = false;           // stepping back from where the body caught
    engine::Vec3 resume_at_{0.0f};       // where the walk goes on to afterwards
    double route_at_ = -1e9;

    const house::Hide* hide_ = nullptr;
    bool refuge_chosen_ = false;  // a place to wait in is chosen: refuge_at_, or refuge_hide_
    engine::Vec3 refuge_at_{0.0f};
    const house::Hide* refuge_hide_ = nullptr;
    struct Refuge {
        engine::Vec3 at;
        const house::Hide* hide;
        float left;  // the walk from there to the step's target
    };
    std::vector<Refuge> refuges_;  // by what is left, for refuges_target_
    engine::Vec3 refuges_target_{0.0f};
    // The ways a plan's legs take, each measured once a night: the mesh stays as it is through a
    // night, so the way between the same two points is the same way. Its cost is worked out
    // again each time, as the beams may have changed.
    struct KnownLeg {
        engine::Vec3 from{0.0f}, to{0.0f};
        bool found = false;
        std::vector<engine::Vec3> corners;
    };
    std::vector<KnownLeg> known_legs_;
    std::size_t known_legs_used_ = 0;
    struct BearWay {
        std::vector<engine::Vec3> points;
        bool alive = false;
    };
    std::array<BearWay, house::bear_rounds.size()> bear_ways_;  // by the place it makes for first
    bool ways_seeded_ = false;  // the ways from the bear's place at the night's start are set
    std::vector<engine::Vec3> round_legs_[house::bear_rounds.size()];  // from each place of its rounds to the next
    double bear_way_at_ = -1e9;           // when it stood at the ways' start
    double checked_at_ = -1e9;            // the last look at whether the walk is clear
    double progress_at_ = 0.0;            // when the last step was done
    double listen_until_ = 0.0;           // the night's first seconds, spent listening
    engine::Vec3 aside_at_{0.0f};
    std::vector<engine::Vec3> probe_;  // clear_of_bear's way, reused
    struct KnownWay {
        engine::Vec3 to{0.0f};
        std::vector<engine::Vec3> points;
    };
    std::vector<KnownWay> known_ways_;  // the last ways measured, by where they lead
    std::size_t next_known_way_ = 0;
    double burns_seen_at_ = -1e9;
    std::string error_;
};

}  // namespace bot
