#include "bot/night_player.h"

// Sections: planning | the steps | the bear | walking.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/nav/nav.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui.h"

namespace bot {

namespace {

using house::Item;
using engine::Vec3;

constexpr int tap_finger = 7;     // the look drags use finger 0
constexpr float drop_far = 3.6f;  // the item in hand is dropped this far from the next pick-up...
constexpr float drop_near = 2.9f;  // ...but no nearer, so that it lies out of reach there
constexpr float beam_detour = 12.0f;  // metres a lit beam on the way counts for
constexpr float no_path = 1000.0f;
constexpr std::size_t max_known_legs = 64;  // the ways of plans' legs kept for a night
constexpr double button_wait = 1.5;   // seconds at a stand before a missing button says something
constexpr float bear_speed = 3.0f;    // the fastest a bear walks
constexpr float walk_speed = 2.5f;
constexpr double forecast_seconds = 45.0;  // how long the bear's way is trusted once out of sense
// Seconds without a step done before the player takes its chances, against a bear no faster
// than itself and against a faster one. A faster bear gains on every walk, so a wait for a
// perfect gap costs more than it saves; but it also catches a player it notices, so the player
// tries longer first.
constexpr double patience_even = 90.0;
constexpr double patience_outpaced = 180.0;
constexpr double listen_seconds = 12.0;    // at the start of a night

float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Whether the segment a-b crosses the rectangle lo-hi (x and z), grown by `grow`.
bool crosses(Vec3 a, Vec3 b, engine::Vec2 lo, engine::Vec2 hi, float grow) {
    lo -= engine::Vec2(grow);
    hi += engine::Vec2(grow);
    float t0 = 0.0f, t1 = 1.0f;
    const float d[2] = {b.x - a.x, b.z - a.z}, s[2] = {a.x, a.z};
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(d[axis]) < 1e-6f) {
            if (s[axis] < lo[axis] || s[axis] > hi[axis]) return false;
            continue;
        }
        float ta = (lo[axis] - s[axis]) / d[axis], tb = (hi[axis] - s[axis]) / d[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

float rect_distance(Vec3 p, engine::Vec2 lo, engine::Vec2 hi) {
    const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x}), dz = std::max({lo.y - p.z, 0.0f, p.z - hi.y});
    return std::hypot(dx, dz);
}

bool beam_on_floor_of(const BeamView& b, float floor_y) { return floor_y > b.y0 - 1.0f && floor_y < b.y1; }

// Whether `p` lies where a bear at `bear` walking along `heading` would notice it: the bear
// notices what comes into a box 6 m wide reaching 4 m ahead of it and 2 m behind, on its floor;
// `margin` grows the box. A bear standing still is taken to look every way.
bool in_notice(Vec3 p, Vec3 bear, Vec3 heading, float margin) {
    Vec3 d = p - bear;
    d.y = 0.0f;
    heading.y = 0.0f;
    if (glm::length(heading) < 0.2f) return glm::length(d) < 4.0f + margin;
    const Vec3 f = glm::normalize(heading);
    const float ahead = glm::dot(d, f), side = std::abs(f.x * d.z - f.z * d.x);
    return ahead > -2.0f - margin && ahead < 4.0f + margin && side < 3.0f + margin;
}

// Whether a way on the mesh comes within `radius` (horizontally, on its floor) of a bear whose
// pivot is at `bear`.
bool passes_near(const std::vector<Vec3>& way, Vec3 bear, float radius) {
    const float floor = bear.y - 1.5f;
    for (std::size_t i = 1; i < way.size(); ++i) {
        const Vec3 a = way[i - 1], b = way[i];
        const float length = glm::distance(a, b);
        const int samples = std::max(1, static_cast<int>(length / 0.5f));
        for (int k = 0; k <= samples; ++k) {
            const Vec3 at = a + (b - a) * (static_cast<float>(k) / static_cast<float>(samples));
            if (std::abs(at.y - floor) < 1.3f && flat_distance(at, bear) < radius) return true;
        }
    }
    return false;
}

}  // namespace

void NightPlayer::begin(engine::Engine& engine, Memory& memory) {
    engine_ = &engine;
    memory_ = &memory;
    stats_ = {};
    engine::Scene& scene = *engine.scene();
    senses_.begin(scene);
    rig_ = {};
    rig_.player = scene.find(house::player);
    if (engine::Object* o = scene.find(house::joystick)) rig_.stick = o->get_component<engine::Joystick>();
    if (engine::Object* o = scene.find(house::look_area)) rig_.look_area = o->get_component<engine::PointerArea>();
    rig_.finger = 0;
    mode_ = Mode::work;
    plan_.clear();
    step_ = 0;
    step_tries_ = door_misses_ = 0;
    walking_ = held_ = steered_ = arrived_ = walk_failed_ = via_approach_ = dropping_ = false;
    hide_ = nullptr;
    burns_seen_at_ = -1e9;
    phase_at_ = mode_at_ = progress_at_ = engine.time.now();
    for (auto& way : bear_ways_) way = {};
    ways_seeded_ = false;
    refuges_.clear();
    known_ways_.clear();
    next_known_way_ = 0;
    known_legs_used_ = 0;
    for (auto& leg : round_legs_) leg.clear();
    bear_way_at_ = checked_at_ = -1e9;
    listen_until_ = engine.time.now() + listen_seconds;
}

double NightPlayer::now() const { return engine_->time.now(); }

engine::NavWorld* NightPlayer::nav_world() const {
    engine::Scene* scene = engine_->scene();
    return scene ? engine::find_nav_world(*scene) : nullptr;
}

bool NightPlayer::offered(const house::Hide& hide) const { return !(senses_.burning() && &hide == &house::hides[0]); }

void NightPlayer::set_phase(Phase phase) {
    phase_ = phase;
    phase_at_ = now();
}

const char* NightPlayer::mode_name(Mode mode) {
    switch (mode) {
        case Mode::work:
            return "work";
        case Mode::aside:
            return "aside";
        case Mode::flee:
            return "flee";
        case Mode::hiding:
            return "hiding";
        case Mode::hidden:
            return "hidden";
        case Mode::leaving:
            return "leaving";
        case Mode::out:
            break;
    }
    return "out";
}

const char* NightPlayer::step_name(const Step& step) {
    switch (step.kind) {
        case StepKind::lights:
            return "lights";
        case StepKind::pick:
            return step.item == Item::key ? "key" : step.item == Item::hammer ? "hammer" : "flashlight";
        case StepKind::padlock:
            return "padlock";
        case StepKind::stick:
            return "stick";
        case StepKind::door:
            return "door";
    }
    return "?";
}

void NightPlayer::note(const std::string& what) {
    if (!engine_->trace.is_open()) return;
    const Vec3 p = senses_.position();
    engine::TraceFields f{{"what", what}, {"mode", mode_name(mode_)}, {"x", p.x}, {"y", p.y}, {"z", p.z}};
    if (!plan_.empty() && step_ < plan_.size()) f.emplace_back("step", step_name(plan_[step_]));
    const BearTrack& b = senses_.bear();
    if (b.ever) {
        f.emplace_back("bear_x", b.position.x);
        f.emplace_back("bear_y", b.position.y);
        f.emplace_back("bear_z", b.position.z);
        f.emplace_back("bear_age", now() - b.at);
    }
    engine_->trace.emit("bot", f);
}

void NightPlayer::set_mode(Mode mode) {
    mode_ = mode;
    mode_at_ = now();
    note(std::string("mode ") + mode_name(mode));
}

bool NightPlayer::in_reach(Item item, float slack) const {
    const engine::Object* o = senses_.item(item);
    if (!o || senses_.carried() == item) return false;
    const Vec3 hands = senses_.position() - Vec3(0.0f, house::reach_below_pivot, 0.0f);
    return glm::distance(hands, o->position()) < house::reach + slack;
}

bool NightPlayer::press(const char* button) { return press_button(*engine_, button, tap_finger); }

void NightPlayer::drop() {
    dropping_ = press(house::drop);
    drop_at_ = now();
}

void NightPlayer::before_frame(engine::Engine& engine) {
    engine_ = &engine;
    steered_ = false;
    if (mode_ == Mode::out || !rig_.player || !rig_.stick || !rig_.look_area || !senses_.ready()) return;
    if (!senses_.joystick_shown()) {
        // The capture or the escape has begun: the game plays it out.
        stop_walking();
        set_mode(Mode::out);
        return;
    }
    if (senses_.burned_at() > burns_seen_at_) {
        burns_seen_at_ = senses_.burned_at();
        ++stats_.burns;
        note("burnt");
    }
    forecast_bear();
    if ((mode_ == Mode::work || mode_ == Mode::aside) && in_danger()) {
        // Coming at the player, or a burn has sent it: hide. Otherwise step out of its way,
        // unless the place aside is the one the player is making for already.
        const BearTrack& b = senses_.bear();
        const bool chased = now() - senses_.burned_at() < 2.0 ||
                            (b.sensed() && glm::distance(b.position, senses_.position()) < 4.0f);
        if (chased) {
            choose_hide();
            if (hide_) {
                set_mode(Mode::flee);
                walk_to(hide_->stand.at);
            }
        } else if (mode_ == Mode::work || (flat_distance(aside_at_, senses_.position()) > 1.0f && now() - mode_at_ > 0.5)) {
            stand_aside();
        }
    }
    switch (mode_) {
        case Mode::work:
            // A night begins with listening where it starts, off the bear's rounds: the bear
            // sets off from the basement and comes by early.
            if (now() < listen_until_) {
                if (senses_.bear().sensed()) listen_until_ = now();
                break;
            }
            // Every half second: is the way ahead clear of the bear's? If not, make for a place
            // that brings the step nearer while it waits, or stand aside; but after long waiting
            // a player takes the chance.
            if (now() - checked_at_ > 0.5 && !plan_.empty() && step_ < plan_.size() && !bold()) {
                checked_at_ = now();
                if (!clear_of_bear(walking_ ? walk_target_ : step_target(plan_[step_]), 2.0f)) {
                    if (!take_refuge()) stand_aside();
                    break;
                }
            }
            work();
            break;
        case Mode::aside:
            if (now() - checked_at_ > 0.5) {
                checked_at_ = now();
                if (!plan_.empty() && step_ < plan_.size() && clear_of_bear(step_target(plan_[step_]), 2.0f)) {
                    set_mode(Mode::work);
                    replan();
                    break;
                }
                if (take_refuge()) break;
                if (!walking_ && !clear_of_bear(aside_at_, 4.0f)) {
                    stand_aside();
                    break;
                }
            }
            if (!walking_ && flat_distance(senses_.position(), aside_at_) > 1.0f && !arrived_) walk_to(aside_at_);
            break;
        case Mode::flee:
            flee();
            break;
        case Mode::hiding:
            if (button_shown(engine, hide_->come_out)) {
                set_mode(Mode::hidden);
                ++stats_.hides;
            } else if (now() - mode_at_ > 1.0) {
                set_mode(Mode::flee);
                walk_to(hide_->stand.at);
            }
            break;
        case Mode::hidden:
            if (safe_to_come_out() && press(hide_->come_out)) set_mode(Mode::leaving);
            break;
        case Mode::leaving:
            if (!button_shown(engine, hide_->come_out)) {
                set_mode(Mode::work);
                replan();
                if (refuge_chosen_) go_to_refuge();
            } else if (now() - mode_at_ > 1.0) {
                set_mode(Mode::hidden);
            }
            break;
        case Mode::out:
            break;
    }
    steer_walk();
}

void NightPlayer::let_go(engine::Engine& engine) {
    engine_ = &engine;
    stop_walking();
    mode_ = Mode::out;
}

void NightPlayer::after_frame(engine::Engine& engine) {
    senses_.update(engine);
    if (steered_) driver_.observe();
}

// ---- planning ------------------------------------------------------------------------------

float NightPlayer::leg_cost(Vec3 from, Vec3 to) {
    engine::NavWorld* nav = nav_world();
    if (!nav || !nav->find_path(from, to, corners_) || corners_.empty()) return no_path;
    return way_cost(corners_);
}

float NightPlayer::way_cost(const std::vector<Vec3>& corners) const {
    float length = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        length += glm::distance(corners[i - 1], corners[i]);
        if (senses_.dark()) continue;
        for (const BeamView& b : senses_.beams())
            if (beam_on_floor_of(b, corners[i].y) && crosses(corners[i - 1], corners[i], b.min, b.max, 0.2f))
                length += beam_detour;
    }
    return length;
}

Vec3 NightPlayer::step_target(const Step& step) {
    switch (step.kind) {
        case StepKind::lights:
            return house::light_switch.at;
        case StepKind::pick:
            if (engine::Object* o = senses_.item(step.item)) return o->position();
            return senses_.position();
        case StepKind::padlock:
            return house::padlock.at;
        case StepKind::stick:
            return house::stick.at;
        case StepKind::door:
            return house::door;
    }
    return senses_.position();
}

float NightPlayer::known_leg_cost(Vec3 from, Vec3 to) {
    // The same places to the bit: a way is only taken for the very query it answered.
    auto same = [](Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (std::size_t i = 0; i < known_legs_used_; ++i) {
        const KnownLeg& leg = known_legs_[i];
        if (same(leg.from, from) && same(leg.to, to)) return leg.found ? way_cost(leg.corners) : no_path;
    }
    engine::NavWorld* nav = nav_world();
    if (!nav) return no_path;
    // The legs from where the player stood, or to an item that has moved since, are not asked
    // for again: when the list is full it starts anew.
    if (known_legs_used_ == max_known_legs) known_legs_used_ = 0;
    if (known_legs_used_ == known_legs_.size()) known_legs_.emplace_back();
    KnownLeg& leg = known_legs_[known_legs_used_++];
    leg.from = from;
    leg.to = to;
    leg.found = nav->find_path(from, to, leg.corners) && !leg.corners.empty();
    return leg.found ? way_cost(leg.corners) : no_path;
}

void NightPlayer::replan() {
    // The orders share most of their legs, and plans share those between the steps' places.
    plan_.clear();
    step_ = 0;
    step_tries_ = 0;
    set_phase(Phase::walk);
    stop_walking();
    // A walk that arrived before (at a place aside, say) has not brought the player to the
    // new plan's first step.
    arrived_ = walk_failed_ = false;

    // The work left, as pairs of a pick-up and the use of that item; the flashlight's use (the
    // door) comes last. An item in hand may skip its pick-up when its use comes first.
    struct Pair {
        Item item;
        StepKind use;
    };
    std::vector<Pair> pairs;
    if (!memory_->padlock_off) pairs.push_back({Item::key, StepKind::padlock});
    if (!memory_->stick_out) pairs.push_back({Item::hammer, StepKind::stick});
    const bool lights = !senses_.dark();
    const Item held = senses_.carried();

    std::vector<std::vector<Pair>> orders;
    if (pairs.size() == 2) {
        orders.push_back({pairs[0], pairs[1]});
        orders.push_back({pairs[1], pairs[0]});
    } else {
        orders.push_back(pairs);
    }
    float best = std::numeric_limits<float>::max();
    for (auto& order : orders) {
        order.push_back({Item::flashlight, StepKind::door});
        std::vector<Step> base;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (!(i == 0 && held == order[i].item)) base.push_back({StepKind::pick, order[i].item});
            base.push_back({order[i].use});
        }
        for (std::size_t at = 0; at <= (lights ? base.size() - 1 : 0); ++at) {
            std::vector<Step> steps = base;
            if (lights) steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(at), Step{StepKind::lights});
            float cost = 0.0f;
            Vec3 from = senses_.position();
            for (const Step& s : steps) {
                const Vec3 to = step_target(s);
                cost += known_leg_cost(from, to);
                from = to;
                if (cost >= best) break;
            }
            if (cost < best) {
                best = cost;
                plan_ = std::move(steps);
            }
        }
    }
    if (engine_->trace.is_open()) {
        std::string text = "plan";
        for (const Step& s : plan_) text += std::string(" ") + step_name(s);
        note(text);
    }
}

// ---- the steps ----------------------------------------------------------------------------

void NightPlayer::work() {
    if (dropping_ && (senses_.carried() == Item::none || now() - drop_at_ > 0.5)) dropping_ = false;
    if (step_ >= plan_.size()) replan();
    if (plan_.empty()) return;
    const Step& s = plan_[step_];
    if (phase_ != Phase::walk) {
        act(s);
        return;
    }
    // On the way to a pick-up with something else in hand: let it go a few metres short.
    if (s.kind == StepKind::pick && senses_.carried() != Item::none && senses_.carried() != s.item) {
        const float d = flat_distance(senses_.position(), step_target(s));
        if (d < drop_far && d > drop_near && !dropping_) drop();
    }
    if (arrived_) {
        arrived_ = false;
        if (s.kind == StepKind::door && via_approach_) {
            via_approach_ = false;
            walk_to(house::door);
            return;
        }
        set_phase(Phase::act);
        act(s);
    } else if (walk_failed_ || !walking_) {
        if (walk_failed_ && ++step_tries_ > 3) {
            // This step cannot be walked to now: try the plan again a little later.
            step_tries_ = 0;
            if (step_ + 1 < plan_.size()) std::rotate(plan_.begin() + static_cast<std::ptrdiff_t>(step_),
                                                      plan_.begin() + static_cast<std::ptrdiff_t>(step_) + 1,
                                                      plan_.end());
        }
        start_step();
    }
}

void NightPlayer::start_step() {
    walk_failed_ = arrived_ = false;
    set_phase(Phase::walk);
    const Step& s = plan_[step_];
    if (s.kind == StepKind::door && flat_distance(senses_.position(), house::door) < house::door_reach) {
        via_approach_ = true;
        walk_to(house::door_approach);
        return;
    }
    via_approach_ = false;
    walk_to(step_target(s));
}

void NightPlayer::remember_done(StepKind kind) {
    if (kind == StepKind::padlock) memory_->padlock_off = true;
    if (kind == StepKind::stick) memory_->stick_out = true;
}

void NightPlayer::finish_step() {
    step_tries_ = 0;
    progress_at_ = now();
    replan();
}

void NightPlayer::act(const Step& s) {
    const Item held = senses_.carried();
    switch (s.kind) {
        case StepKind::pick: {
            if (held == s.item) return finish_step();
            if (phase_ == Phase::confirm) {
                if (held != Item::none) return finish_step();  // another item came up: plan with it
                if (in_phase() > 0.6) set_phase(Phase::act);
                return;
            }
            if (held != Item::none) {
                // Still holding the last item: carry it out of reach, let it go, come back.
                if (!dropping_) {
                    Vec3 item = step_target(s), away = senses_.position() - item;
                    away.y = 0.0f;
                    away = glm::length(away) > 0.1f ? glm::normalize(away) : Vec3(1.0f, 0.0f, 0.0f);
                    // A walk ends within half a metre of its goal: aim past the distance wanted.
                    if (flat_distance(senses_.position(), item) > drop_near - 0.5f) {
                        drop();
                    } else {
                        set_phase(Phase::walk);
                        walk_to(item + away * (drop_near + 0.5f));
                    }
                }
                return;
            }
            // Only with this item in reach and no other: the button picks up whichever of them
            // the hands touched last.
            const bool mine = in_reach(s.item, 0.05f);
            bool other = false;
            for (Item i : house::items) other = other || (i != s.item && in_reach(i, 0.2f));
            if (mine && (!other || step_tries_ >= 2) && button_shown(*engine_, house::pick_up) &&
                press(house::pick_up))
                return set_phase(Phase::confirm);
            if (in_phase() > button_wait || (!mine && in_phase() > 0.3)) {
                // Closer to it, on its own side of anything lying near.
                ++step_tries_;
                set_phase(Phase::walk);
                walk_to(step_target(s));
                arrived_ = false;
            }
            return;
        }
        case StepKind::padlock:
        case StepKind::stick:
        case StepKind::lights: {
            const house::Stand& stand = s.kind == StepKind::padlock ? house::padlock
                                        : s.kind == StepKind::stick ? house::stick
                                                                    : house::light_switch;
            const bool done = s.kind == StepKind::lights ? senses_.dark() : !button_shown(*engine_, stand.button);
            if (phase_ == Phase::confirm) {
                if (done && in_phase() > 0.1) {
                    remember_done(s.kind);
                    return finish_step();
                }
                if (in_phase() > 1.0) set_phase(Phase::act);
                return;
            }
            const Item needed = s.kind == StepKind::padlock ? Item::key
                                : s.kind == StepKind::stick ? Item::hammer
                                                            : Item::none;
            if (needed != Item::none && held != needed) return replan();
            if (button_shown(*engine_, stand.button) && press(stand.button)) return set_phase(Phase::confirm);
            if (in_phase() > button_wait) {
                // With the right item in hand and no button, the work was done on an earlier night.
                remember_done(s.kind);
                if (s.kind != StepKind::lights || ++step_tries_ > 3) return finish_step();
                start_step();
            }
            return;
        }
        case StepKind::door:
            // Walking in with everything done opens the door, and the joystick leaves the screen.
            if (in_phase() > 1.0) {
                if (++door_misses_ >= 2) {
                    // Something thought done is not: look again at the padlock and the stick.
                    memory_->padlock_off = memory_->stick_out = false;
                    door_misses_ = 0;
                    return replan();
                }
                start_step();
            }
            return;
    }
}

// ---- the bear ------------------------------------------------------------------------------

double NightPlayer::patience() const { return outpaced() ? patience_outpaced : patience_even; }

bool NightPlayer::outpaced() const { return memory_->bear_speed > walk_speed + 0.2f; }

bool NightPlayer::bold() const { return now() - progress_at_ > patience(); }

bool NightPlayer::desperate() const {
    const double waited = now() - progress_at_;
    return waited > (outpaced() ? 1.0 : 3.0) * patience();
}

bool NightPlayer::in_danger() const {
    const BearTrack& b = senses_.bear();
    const double t = now();
    const bool burnt = t - senses_.burned_at() < 2.0;
    if (!b.ever || t - b.at > 1.5) return burnt;  // a burn sends the bear, wherever it is
    const Vec3 p = senses_.position();
    const float floors_apart = std::abs((b.position.y - 1.5f) - (p.y - house::pivot_height));
    const float d = flat_distance(p, b.position);
    if (burnt && glm::distance(p, b.position) < 16.0f) return true;
    if (floors_apart > 1.5f) {
        // A floor between them: only a bear on the stairs comes through.
        bool on_stairs = true;
        for (float floor : house::floors) on_stairs = on_stairs && std::abs(b.position.y - 1.5f - floor) > 0.3f;
        return on_stairs && d < 2.0f;
    }
    if (d < 2.5f || in_notice(p, b.position, b.velocity, 1.0f)) return true;
    // About to be within its notice, along the way of its rounds; when even the chances taken
    // have come to nothing, only what is perceived counts.
    if (!desperate())
        for (double ahead = 0.25; ahead <= 3.0; ahead += 0.25)
            if (noticed_at(p, t + ahead, 1.0f)) return true;
    // Coming straight at the player off the way of its rounds: a chase.
    Vec3 to_me = p - b.position;
    to_me.y = 0.0f;
    const float approach = glm::length(to_me) > 1e-3f ? glm::dot(b.velocity, glm::normalize(to_me)) : 0.0f;
    if (d > 10.0f || approach < 1.2f) return false;
    for (std::size_t w = 0; w < bear_ways_.size(); ++w) {
        Vec3 at, heading;
        if (!bear_at(w, t, at, heading)) continue;
        heading.y = 0.0f;
        if (glm::length(heading) > 1e-3f && glm::dot(glm::normalize(heading), glm::normalize(b.velocity)) > 0.7f)
            return false;
    }
    return true;
}

void NightPlayer::forecast_bear() {
    const BearTrack& b = senses_.bear();
    engine::Scene* scene = engine_->scene();
    engine::NavWorld* nav = scene ? engine::find_nav_world(*scene) : nullptr;
    if (!nav) return;
    if (round_legs_[0].empty()) {
        // The ways between the places of the bear's rounds, once a night.
        for (std::size_t i = 0; i < house::bear_rounds.size(); ++i) {
            engine::Object* from = scene->find(house::bear_rounds[i]);
            engine::Object* to = scene->find(house::bear_rounds[(i + 1) % house::bear_rounds.size()]);
            if (!from || !to || !nav->find_path(from->position(), to->position(), round_legs_[i])) round_legs_[i].clear();
        }
    }
    if (!ways_seeded_) {
        // The night begins with the bear at its place in the basement, setting off for the upper
        // floor or the basement's own place of its rounds.
        ways_seeded_ = true;
        const float along[house::bear_rounds.size()] = {0.0f, 0.0f, -1.0f};
        bear_way_at_ = now();
        set_bear_ways(house::bear_start, along, false);
    }
    const double t = now();
    // A way that puts the bear near the player, where it would be heard, and yet it is not
    // perceived: the bear is not on that way.
    if (!b.sensed() && t - b.at > 1.0) {
        const Vec3 p = senses_.position();
        for (std::size_t w = 0; w < bear_ways_.size(); ++w) {
            Vec3 at, heading;
            if (bear_at(w, t, at, heading) && glm::distance(at, p) < Senses::hearing - 2.0f) bear_ways_[w].alive = false;
        }
    }
    if (!b.sensed() || t - bear_way_at_ < 0.5) return;
    if (const float v = glm::length(b.velocity); v > 0.5f) memory_->bear_speed = glm::mix(memory_->bear_speed, std::min(v, 3.2f), 0.2f);
    // How nearly the way to each place of its rounds sets off the way it walks.
    const float speed = glm::length(b.velocity);
    float along[house::bear_rounds.size()];
    for (std::size_t i = 0; i < house::bear_rounds.size(); ++i) {
        along[i] = -2.0f;
        engine::Object* place = scene->find(house::bear_rounds[i]);
        // The way measured here is the start of the forecast way too (set_bear_ways).
        std::vector<Vec3>& way = bear_ways_[i].points;
        if (!place || !nav->find_path(b.position, place->position(), way) || way.size() < 2) {
            way.clear();
            continue;
        }
        Vec3 first = way[1] - way[0];
        first.y = 0.0f;
        along[i] = glm::length(first) > 1e-3f && speed > 0.3f ? glm::dot(glm::normalize(first), b.velocity) / speed : 0.0f;
    }
    bear_way_at_ = t;
    set_bear_ways(b.position, along, true);
}

void NightPlayer::set_bear_ways(Vec3 from, const float* along, bool measured) {
    engine::Scene* scene = engine_->scene();
    engine::NavWorld* nav = scene ? engine::find_nav_world(*scene) : nullptr;
    float best = -2.0f;
    for (std::size_t i = 0; i < bear_ways_.size(); ++i) best = std::max(best, along[i]);
    for (std::size_t i = 0; i < bear_ways_.size(); ++i) {
        BearWay& way = bear_ways_[i];
        way.alive = false;
        engine::Object* place = scene->find(house::bear_rounds[i]);
        // Each place its walk may be making for: the ways that set off as it walks, all but
        // equally.
        if (best < -1.5f || along[i] < best - 0.25f || !place) continue;
        if (!measured && !nav->find_path(from, place->position(), way.points)) continue;
        if (way.points.empty()) continue;
        way.alive = true;
        // On round its places, a little more than once round.
        for (std::size_t k = 0; k < house::bear_rounds.size() + 1; ++k) {
            const std::vector<Vec3>& leg = round_legs_[(i + k) % house::bear_rounds.size()];
            if (leg.size() > 1) way.points.insert(way.points.end(), leg.begin() + 1, leg.end());
        }
    }
}

bool NightPlayer::bear_known(double t) const {
    if (t - bear_way_at_ > forecast_seconds) return false;
    for (const BearWay& way : bear_ways_)
        if (way.alive) return true;
    return false;
}

bool NightPlayer::bear_at(std::size_t w, double t, Vec3& at, Vec3& heading) const {
    // Unperceived for long, its way is only a guess: after a while nothing is assumed.
    const std::vector<Vec3>& way = bear_ways_[w].points;
    if (!bear_ways_[w].alive || way.empty() || t - bear_way_at_ > forecast_seconds) return false;
    float left = static_cast<float>(std::max(0.0, t - bear_way_at_)) * memory_->bear_speed;
    at = way.front();
    heading = Vec3(0.0f);
    for (std::size_t i = 1; i < way.size(); ++i) {
        const float length = glm::distance(way[i - 1], way[i]);
        heading = way[i] - way[i - 1];
        if (length >= left) {
            at = way[i - 1] + heading * (length > 0.0f ? left / length : 0.0f);
            return true;
        }
        left -= length;
        at = way[i];
    }
    heading = Vec3(0.0f);
    return true;
}

bool NightPlayer::noticed_at(Vec3 p, double t, float margin) const {
    // The longer ago it was perceived, the less exactly its place is known.
    margin += 0.04f * static_cast<float>(std::max(0.0, t - bear_way_at_));
    for (std::size_t w = 0; w < bear_ways_.size(); ++w) {
        Vec3 bear, heading;
        // Both ways run on the mesh, at the height of their floors.
        if (bear_at(w, t, bear, heading) && std::abs(bear.y - p.y) < 1.3f && in_notice(p, bear, heading, margin))
            return true;
    }
    return false;
}

bool NightPlayer::clear_of_bear(Vec3 target, float stay) {
    engine::NavWorld* nav = nav_world();
    const Vec3 p = senses_.position();
    if (!nav || !way_from_here(*nav, p, target, probe_)) probe_.assign({p, target});
    constexpr double tick = 0.25;
    const double start = now();
    std::size_t leg = 1;
    Vec3 me = probe_.front();
    double t = start;
    auto near_bear = [&](Vec3 at, double when) { return noticed_at(at, when, 1.0f); };
    // The walk, up to a quarter of a minute of it: what lies beyond is looked at again on the way.
    for (int i = 0; i < 60; ++i) {
        if (near_bear(me, t)) return false;
        float left = static_cast<float>(tick) * walk_speed;
        while (leg < probe_.size() && left > 0.0f) {
            const float d = glm::distance(me, probe_[leg]);
            if (d <= left) {
                left -= d;
                me = probe_[leg++];
            } else {
                me += (probe_[leg] - me) * (left / d);
                left = 0.0f;
            }
        }
        t += tick;
        if (leg >= probe_.size()) break;
    }
    for (double end = t + stay; t < end; t += tick)
        if (near_bear(me, t)) return false;
    return true;
}

bool NightPlayer::way_from_here(engine::NavWorld& nav, Vec3 p, Vec3 target, std::vector<Vec3>& way) {
    // A way measured before to the same place serves while the player stands on it: from the
    // nearest of its legs on.
    const float floor = p.y - house::pivot_height;
    for (KnownWay& known : known_ways_) {
        if (known.to != target) continue;
        const std::vector<Vec3>& w = known.points;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const Vec3 a = w[i - 1], b = w[i];
            if (std::abs(a.y - floor) > 0.6f && std::abs(b.y - floor) > 0.6f) continue;
            const Vec3 ab = b - a;
            const float ab2 = ab.x * ab.x + ab.z * ab.z;
            const float t = ab2 > 1e-6f ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / ab2, 0.0f, 1.0f) : 0.0f;
            if (flat_distance(p, a + ab * t) > 0.6f) continue;
            way.assign({p});
            way.insert(way.end(), w.begin() + static_cast<std::ptrdiff_t>(i), w.end());
            return true;
        }
        break;
    }
    if (!nav.find_path(p, target, way) || way.empty()) return false;
    KnownWay* slot = nullptr;
    for (KnownWay& known : known_ways_)
        if (known.to == target) slot = &known;
    if (!slot) {
        if (known_ways_.size() < 16) {
            slot = &known_ways_.emplace_back();
        } else {
            slot = &known_ways_[next_known_way_];
            next_known_way_ = (next_known_way_ + 1) % known_ways_.size();
        }
    }
    slot->to = target;
    slot->points = way;
    return true;
}

void NightPlayer::stand_aside() {
    // The nearest place off the bear's way that stays clear while it passes, or hiding place
    // whose way stays clear; none: the hiding place with the most time to spare.
    // The candidates in the order of their distance as the crow flies, which no walk beats: the
    // walks (each a path query) are measured only while one may still be the nearest.
    struct Candidate {
        const Vec3* spot;
        const house::Hide* hide;
        float bound;
    };
    std::array<Candidate, house::aside.size() + house::hides.size()> candidates;
    std::size_t count = 0;
    const Vec3 p = senses_.position();
    for (const Vec3& spot : house::aside) candidates[count++] = {&spot, nullptr, flat_distance(p, spot) - 0.5f};
    for (const house::Hide& h : house::hides)
        candidates[count++] = {&h.stand.at, &h, offered(h) ? flat_distance(p, h.stand.at) - 0.5f : no_path};
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.bound < b.bound; });
    float best = no_path;
    const Vec3* chosen = nullptr;
    const house::Hide* hide = nullptr;
    for (std::size_t i = 0; i < count && candidates[i].bound < best; ++i) {
        const Candidate& c = candidates[i];
        const float walk = leg_cost(p, *c.spot);
        if (walk >= best || !clear_of_bear(*c.spot, c.hide ? 1.0f : 8.0f)) continue;
        best = walk;
        chosen = c.hide ? nullptr : c.spot;
        hide = c.hide;
    }
    if (hide) {
        hide_ = hide;
    } else if (!chosen) {
        choose_hide();
        if (!hide_) return work();
    }
    if (!chosen) {
        set_mode(Mode::flee);
        walk_to(hide_->stand.at);
        return;
    }
    aside_at_ = *chosen;
    set_mode(Mode::aside);
    walk_to(aside_at_);
}

void NightPlayer::choose_hide() {
    hide_ = nullptr;
    const BearTrack& b = senses_.bear();
    const bool bear_known = b.ever && now() - b.at < 3.0;
    float best = -std::numeric_limits<float>::max();
    for (const house::Hide& h : house::hides) {
        if (!offered(h)) continue;
        const float mine = leg_cost(senses_.position(), h.stand.at);
        if (mine >= no_path) continue;
        // Not past the bear: a way that runs near where it stands leads into its reach.
        if (bear_known && passes_near(corners_, b.position, 3.5f)) continue;
        const float theirs = bear_known ? leg_cost(b.position, h.stand.at) : no_path;
        // A way that keeps out of the bear's way first; then the most time to spare.
        const float spare = theirs / bear_speed - mine / walk_speed + (clear_of_bear(h.stand.at, 1.0f) ? 100.0f : 0.0f);
        if (spare > best) {
            best = spare;
            hide_ = &h;
        }
    }
}

void NightPlayer::flee() {
    if (!hide_) return set_mode(Mode::work);
    const Vec3 p = senses_.position();
    const Vec3 stand = hide_->stand.at;
    const bool there = flat_distance(p, stand) < 2.2f && house::level_of(p.y - house::pivot_height + 0.1f) ==
                                                              house::level_of(stand.y + 0.1f);
    if (there && button_shown(*engine_, hide_->stand.button) && press(hide_->stand.button)) {
        stop_walking();
        return set_mode(Mode::hiding);
    }
    // The danger has passed before the hiding place was reached: back to work.
    const BearTrack& b = senses_.bear();
    if (!in_danger() && now() - b.at > 4.0 && now() - mode_at_ > 2.0) {
        set_mode(Mode::work);
        return replan();
    }
    if (!walking_ || walk_failed_) walk_to(arrived_ ? stand + Vec3(0.0f, 0.0f, 0.3f) : stand);
}

bool NightPlayer::safe_to_come_out() {
    const double t = now();
    refuge_chosen_ = false;
    if (t - mode_at_ < 2.0 || t - senses_.burned_at() < 12.0) return false;
    const BearTrack& b = senses_.bear();
    if (b.sensed() && glm::distance(b.position, senses_.position()) < 4.0f) return false;
    // Out once the way to the next step keeps clear of the bear's, or the way to a place that
    // brings it nearer; with the bear's way unknown, once it has not been perceived for a while.
    if (!bear_known(t)) return !b.sensed() && t - b.at > 5.0;
    if (plan_.empty() || step_ >= plan_.size()) return true;
    if (t - checked_at_ < 0.5) return false;
    // After long waiting a player takes the chance, with the bear not close.
    if (bold() && (!b.sensed() || glm::distance(b.position, senses_.position()) > 8.0f)) return true;
    checked_at_ = t;
    if (clear_of_bear(step_target(plan_[step_]), 2.0f)) return true;
    refuge_chosen_ = choose_refuge(refuge_at_, refuge_hide_);
    if (refuge_hide_ == hide_) refuge_chosen_ = false;
    return refuge_chosen_;
}

bool NightPlayer::choose_refuge(Vec3& at, const house::Hide*& hide) {
    // A place aside or a hiding place nearer the step than the player is, whose way keeps clear
    // of the bear's and, for a place aside, stays clear a while: the one that brings the step
    // nearest.
    hide = nullptr;
    if (plan_.empty() || step_ >= plan_.size()) return false;
    const Vec3 target = step_target(plan_[step_]), p = senses_.position();
    // What is left from each place, measured once while the step's target stays where it is.
    if (refuges_.empty() || refuges_target_ != target) {
        refuges_target_ = target;
        refuges_.clear();
        for (const Vec3& spot : house::aside) refuges_.push_back({spot, nullptr, leg_cost(spot, target)});
        for (const house::Hide& h : house::hides) refuges_.push_back({h.stand.at, &h, leg_cost(h.stand.at, target)});
        std::sort(refuges_.begin(), refuges_.end(), [](const Refuge& a, const Refuge& b) { return a.left < b.left; });
    }
    const float now_left = leg_cost(p, target);
    for (const Refuge& r : refuges_) {
        if (r.left >= now_left - 3.0f) break;
        if (flat_distance(r.at, p) < 1.5f && std::abs(r.at.y - (p.y - house::pivot_height)) < 1.0f) continue;
        if (r.hide && !offered(*r.hide)) continue;
        if (!clear_of_bear(r.at, r.hide ? 1.0f : 8.0f)) continue;
        at = r.at;
        hide = r.hide;
        return true;
    }
    return false;
}

bool NightPlayer::take_refuge() {
    refuge_chosen_ = choose_refuge(refuge_at_, refuge_hide_);
    if (!refuge_chosen_) return false;
    go_to_refuge();
    return true;
}

void NightPlayer::go_to_refuge() {
    refuge_chosen_ = false;
    if (refuge_hide_) {
        hide_ = refuge_hide_;
        set_mode(Mode::flee);
        walk_to(hide_->stand.at);
        return;
    }
    aside_at_ = refuge_at_;
    set_mode(Mode::aside);
    walk_to(aside_at_);
}

// ---- walking -------------------------------------------------------------------------------

void NightPlayer::walk_to(Vec3 target) {
    stop_walking();
    walk_target_ = target;
    arrived_ = walk_failed_ = false;
    double frame_time = engine_->time.frame_delta();
    if (frame_time <= 0.0) frame_time = 1.0 / 60.0;
    walking_ = driver_.begin(*engine_, rig_, target, frame_time, error_);
    walk_failed_ = !walking_;
    if (walk_failed_) note("no walk: " + error_);
    route_at_ = -1e9;
    stuck_at_ = now();
    stuck_from_ = senses_.position();
}

void NightPlayer::stop_walking() {
    if (walking_) driver_.end();
    walking_ = held_ = backing_off_ = false;
}

bool NightPlayer::pressed_hard() const {
    // Running from a bear a few strides behind: a burn costs less than the wait at the beam.
    if (mode_ != Mode::flee) return false;
    const BearTrack& b = senses_.bear();
    return b.ever && now() - b.at < 1.0 && glm::distance(b.position, senses_.position()) < 7.0f;
}

const BeamView* NightPlayer::beam_ahead() {
    if (senses_.dark()) return nullptr;
    const Vec3 p = senses_.position();
    // The way ahead, from a plan of its own renewed as the walk goes (the driver's is its own).
    if (now() - route_at_ > 0.25) {
        route_at_ = now();
        engine::NavWorld* nav = nav_world();
        if (!nav || !nav->find_path(p, walk_target_, route_)) route_.clear();
    }
    for (const BeamView& b : senses_.beams()) {
        if (!b.object || !b.object->is_active()) continue;
        if (!beam_on_floor_of(b, p.y - house::pivot_height)) continue;
        if (rect_distance(p, b.min, b.max) > 0.5f) continue;
        // The first metre of the way.
        float left = 1.0f;
        Vec3 from = p;
        for (std::size_t i = 1; i < route_.size() && left > 0.0f; ++i) {
            Vec3 to = route_[i];
            to.y = p.y;
            const float length = flat_distance(from, to);
            if (length > left) to = from + (to - from) * (left / length);
            if (crosses(from, to, b.min, b.max, 0.36f)) return &b;
            left -= length;
            from = to;
        }
    }
    return nullptr;
}

void NightPlayer::steer_walk() {
    if (!walking_) return;
    if (const BeamView* beam = beam_ahead()) {
        // In a lit beam's way: wait close before it until it has just gone dark, so that the
        // way through (a third of a second) fits into the dark spell, which grows shorter as
        // the switching of the beams multiplies; unless the body is in it already, where going
        // on is the shortest burn.
        const bool touching = rect_distance(senses_.position(), beam->min, beam->max) < 0.38f;
        const bool wait = !touching && !pressed_hard() && (beam->lit || now() - beam->since > 0.2);
        if (wait) {
            if (!held_) {
                driver_.end();
                held_ = true;
            }
            return;
        }
    }
    if (held_) {
        held_ = false;
        walk_to(walk_target_);
        if (!walking_) return;
    }
    // A body can catch on a step's edge and stand pushing: back off a little and go on.
    if (now() - stuck_at_ > 1.5) {
        const bool stuck = flat_distance(senses_.position(), stuck_from_) < 0.15f && !backing_off_;
        stuck_at_ = now();
        stuck_from_ = senses_.position();
        if (stuck) {
            const Vec3 resume = walk_target_;
            walk_to(senses_.position() - senses_.facing() * 0.9f);
            if (!walking_) return walk_to(resume);
            resume_at_ = resume;
            backing_off_ = true;
            return;
        }
    }
    switch (driver_.status()) {
        case app::GotoDriver::Status::walking:
            driver_.steer();
            steered_ = true;
            return;
        case app::GotoDriver::Status::arrived:
            if (backing_off_) {
                backing_off_ = false;
                walk_to(resume_at_);
                return;
            }
            stop_walking();
            arrived_ = true;
            return;
        case app::GotoDriver::Status::movement_taken:
            stop_walking();
            return;
        case app::GotoDriver::Status::failed:
            stop_walking();
            walk_failed_ = true;
            return;
    }
}

}  // namespace bot
