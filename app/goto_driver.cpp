#include "app/goto_driver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/nav/nav.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui.h"
#include "game/player/FirstPersonBody.h"
#include "game/state/shared_state.h"

namespace app {

namespace {

// A corner counts as reached this near (horizontally); small, so that the walk cuts corners
// round walls by little.
constexpr float corner_reach = 0.2f;
// Farther than this from the stretch of path being walked, the player has strayed.
constexpr float stray_distance = 0.35f;
constexpr double plan_every = 1.0;      // seconds
constexpr double replan_soonest = 0.2;  // seconds between plans when the player strays
// Errors below this are left alone (a degree over ten metres is 17 cm, which the next plan
// takes up).
constexpr float turn_dead_band = 1.0f;
// Above this the stick lets go and the player turns standing.
constexpr float turn_standing = 60.0f;
constexpr float slowest = 0.2f;  // the stick's least forward push while walking
// A drag whose turn has not shown after this many frames is taken as lost (the game ignored it).
constexpr int drag_frames_at_most = 3;

// Where the goal is looked for around the target, as a navigation agent looks for its
// destination: just below and around it first, then wider and deeper.
struct Search {
    float drop, horizontal, vertical;
};
// How far from the target a reachable point may stand in for an unreachable goal: as far
// round as the widest search looks, and on the target's level (an object's pivot stands up to
// 2 above its floor; floors lie about 2.5 apart).
constexpr float substitute_horizontal = 4.0f;
constexpr float substitute_below = 2.0f;
constexpr float substitute_above = 1.0f;
constexpr Search goal_searches[] = {
    {0.0f, 0.5f, 0.5f}, {1.0f, 0.5f, 1.5f}, {0.0f, 3.0f, 0.5f}, {1.0f, 3.0f, 2.0f}, {1.0f, 4.0f, 3.0f}};

float flat_distance(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Yaw of a horizontal direction, degrees: 0 along +z, 90 along +x.
float yaw_of(engine::Vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }

float turn_between(float from_yaw, float to_yaw) { return std::remainder(to_yaw - from_yaw, 360.0f); }

std::string vec_text(engine::Vec3 v) {
    using engine::Trace;
    return "(" + Trace::json_number(v.x) + ", " + Trace::json_number(v.y) + ", " + Trace::json_number(v.z) + ")";
}

game::FirstPersonBody* body_of(const engine::Object& player) {
    return player.get_component_in_children<game::FirstPersonBody>();
}

// The game takes the player's movement away: the joystick may no longer move it, or a capture
// or an escape has begun.
bool movement_taken() {
    const auto& t = game::shared::ontrigger;
    return !t.canmove || t.kassureb == 1 || t.nuudlopeta == 1;
}

}  // namespace

bool GotoDriver::begin(engine::Engine& engine, const GotoRig& rig, engine::Vec3 target, double frame_time,
                       std::string& error) {
    engine_ = &engine;
    player_ = rig.player;
    stick_ = rig.stick;
    look_ = rig.look_area;
    finger_ = rig.finger;
    frame_time_ = frame_time;
    failure_.clear();
    finger_down_ = false;
    drag_frames_ = -1;
    last_seen_ = rig.player->position();

    engine::Scene* scene = engine.scene();
    engine::NavWorld* nav = scene ? engine::find_nav_world(*scene) : nullptr;
    if (!nav || !nav->has_mesh()) {
        error = "screen " + engine.screen() + " has no navigation mesh";
        return false;
    }
    bool found = false;
    for (const Search& s : goal_searches) {
        found = nav->nearest_point(target - engine::up_axis * s.drop, goal_, s.horizontal, s.vertical);
        if (found) break;
    }
    if (!found) {
        error = "no navigation mesh near " + vec_text(target);
        return false;
    }
    if (!body_of(*rig.player)) {
        error = rig.player->name() + " has no FirstPersonBody, so the look area cannot turn it";
        return false;
    }
    if (std::abs(degrees_per_pixel()) < 1e-6f) {
        error = "the look of " + rig.player->name() + " turns it 0 degrees a pixel, so it cannot be turned";
        return false;
    }
    engine::Vec2 at;
    if (!press_point(at)) {
        error = "the look area " + rig.look_area->object().name() + " is covered by other elements";
        return false;
    }
    return plan(last_seen_) || reachable_goal(*nav, target, error);
}

// The mesh point nearest the target lies where no walk from the player leads (a lawn outside a
// closed door, an island cut off by furniture): the nearest point the player can reach takes
// its place, as long as it lies about the target's own level: a floor above or below is no
// substitute.
bool GotoDriver::reachable_goal(engine::NavWorld& nav, engine::Vec3 target, std::string& error) {
    const engine::Vec3 unreachable = goal_;
    engine::Vec3 reachable;
    if (!nav.nearest_reachable_point(last_seen_, target, reachable)) {
        error = "the player at " + vec_text(last_seen_) + " is not on the navigation mesh";
        return false;
    }
    const engine::Vec3 off = reachable - target;
    if (std::hypot(off.x, off.z) > substitute_horizontal || off.y < -substitute_below || off.y > substitute_above) {
        error = "the mesh point nearest " + vec_text(target) + ", " + vec_text(unreachable) +
                ", cannot be reached from " + vec_text(last_seen_) + ", and the nearest point that can, " +
                vec_text(reachable) + ", lies " + engine::Trace::json_number(glm::distance(reachable, target)) +
                " from it";
        return false;
    }
    goal_ = reachable;
    if (plan(last_seen_)) return true;
    error = "no path on the navigation mesh from " + vec_text(last_seen_) + " to " + vec_text(goal_);
    return false;
}

GotoDriver::Status GotoDriver::status() {
    if (!failure_.empty()) return Status::failed;
    engine::Object* player = player_.get();
    if (!player || player->is_destroyed()) {
        failure_ = "the player is no longer on the screen (the screen is " + engine_->screen() + ")";
        return Status::failed;
    }
    last_seen_ = player->position();
    if (movement_taken()) return Status::movement_taken;
    // Within reach horizontally and on the goal's own level: a goal on another floor is not
    // reached by passing under or over it.
    if (distance_left() <= arrive_distance && std::abs(last_seen_.y - goal_.y) <= level_tolerance) return Status::arrived;
    return Status::walking;
}

void GotoDriver::steer() {
    engine::Object* player = player_.get();
    if (!player) return;
    const engine::Vec3 at = player->position();

    if (since_plan_ >= plan_every - 1e-9 || (since_plan_ >= replan_soonest - 1e-9 && off_path(at))) plan(at);
    while (next_ + 1 < path_.size() && flat_distance(at, path_[next_]) <= corner_reach) ++next_;

    engine::Vec3 to = path_.empty() ? goal_ : path_[next_];
    if (flat_distance(at, to) < 1e-3f) to = goal_;
    const float wanted = yaw_of(to - at);

    // Turn: one drag at a time, measured against where the view is turning to.
    if (drag_frames_ < 0) {
        const float error = turn_between(target_yaw(), wanted);
        if (std::abs(error) > turn_dead_band) {
            engine::Vec2 from;
            if (!press_point(from)) {
                failure_ = "the look area " + look_->object().name() + " became covered by other elements";
                return;
            }
            const float dx = error / degrees_per_pixel();
            engine_->input.push_pointer({engine::PointerEvent::Kind::down, finger_, from});
            engine_->input.push_pointer({engine::PointerEvent::Kind::move, finger_, from + engine::Vec2(dx, 0.0f)});
            drag_end_ = from + engine::Vec2(dx, 0.0f);
            finger_down_ = true;
            drag_frames_ = 0;
            drag_turn_ = error;
            drag_from_yaw_ = target_yaw();
        }
    }

    // Walk: the stick moves the body along its present facing in this frame's physics steps.
    if (engine::Joystick* stick = stick_.get()) {
        engine::Vec3 facing = player->forward();
        const float error = std::abs(turn_between(yaw_of(facing), wanted));
        const float push = error > turn_standing ? 0.0f : std::max(std::cos(glm::radians(error)), slowest);
        stick->hold({0.0f, push});
    }
}

void GotoDriver::observe() {
    if (finger_down_) {
        engine_->input.push_pointer({engine::PointerEvent::Kind::up, finger_, drag_end_});
        finger_down_ = false;
    }
    since_plan_ += frame_time_;
    if (drag_frames_ < 0) return;
    ++drag_frames_;
    const bool taken = player_ && std::abs(turn_between(drag_from_yaw_, target_yaw())) >= 0.5f * std::abs(drag_turn_);
    if (taken || drag_frames_ >= drag_frames_at_most || !player_) drag_frames_ = -1;
}

void GotoDriver::end() {
    if (engine::Joystick* stick = stick_.get()) stick->hold({0.0f, 0.0f});
    if (finger_down_ && engine_) engine_->input.push_pointer({engine::PointerEvent::Kind::up, finger_, drag_end_});
    finger_down_ = false;
    drag_frames_ = -1;
}

engine::Vec3 GotoDriver::player_position() const {
    engine::Object* player = player_.get();
    return player ? player->position() : last_seen_;
}

float GotoDriver::distance_left() const { return flat_distance(player_position(), goal_); }

bool GotoDriver::plan(engine::Vec3 from) {
    since_plan_ = 0.0;
    engine::Scene* scene = engine_->scene();
    engine::NavWorld* nav = scene ? engine::find_nav_world(*scene) : nullptr;
    // Planned into the spare buffer, so that a failed plan keeps the path walked so far.
    if (!nav || !nav->find_path(from, goal_, spare_) || spare_.empty()) return false;
    std::swap(path_, spare_);
    next_ = path_.size() > 1 ? 1 : 0;
    return true;
}

bool GotoDriver::off_path(engine::Vec3 at) const {
    if (next_ == 0 || next_ >= path_.size()) return false;
    const glm::vec2 a(path_[next_ - 1].x, path_[next_ - 1].z), b(path_[next_].x, path_[next_].z), p(at.x, at.z);
    const glm::vec2 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    const float t = length2 > 1e-8f ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + t * ab) > stray_distance;
}

float GotoDriver::degrees_per_pixel() const {
    engine::Object* player = player_.get();
    const game::FirstPersonBody* body = player ? body_of(*player) : nullptr;
    if (!body) return 0.0f;
    // As FirstPersonLook::LookRotation turns the body: lookaxis.x * XSensitivity * sensitivityScale.
    return body->mouseLook.XSensitivity * body->mouseLook.sensitivityScale;
}

float GotoDriver::target_yaw() const {
    engine::Object* player = player_.get();
    if (!player) return 0.0f;
    const game::FirstPersonBody* body = body_of(*player);
    if (!body) return yaw_of(player->forward());
    // The look's target is the body's local rotation to be; it differs from the present one
    // only while a smoothed look eases towards it.
    const engine::Object& turned = body->object();
    engine::Quat world = turned.parent() ? turned.parent()->rotation() * body->mouseLook.m_CharacterTargetRot
                                         : body->mouseLook.m_CharacterTargetRot;
    return yaw_of(world * engine::forward_axis);
}

bool GotoDriver::press_point(engine::Vec2& at) const {
    engine::PointerArea* area = look_.get();
    engine::Scene* scene = engine_->scene();
    if (!area || !scene || !area->is_active_and_enabled()) return false;
    const engine::Object& target = area->object();
    const engine::Rect r = engine::screen_rect(target);
    auto reaches = [&](engine::Vec2 p) { return engine_->ui.hit_widget(*scene, p) == &target; };
    if (reaches(r.center())) {
        at = r.center();
        return true;
    }
    constexpr int grid = 5;
    for (int i = 0; i < grid; ++i)
        for (int j = 0; j < grid; ++j) {
            engine::Vec2 p(r.x + r.width * (static_cast<float>(i) + 0.5f) / grid,
                           r.y + r.height * (static_cast<float>(j) + 0.5f) / grid);
            if (reaches(p)) {
                at = p;
                return true;
            }
        }
    return false;
}

}  // namespace app
