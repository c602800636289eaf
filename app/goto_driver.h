#pragma once
// Walks the player to a point as a tester's thumbs would: the joystick held forward and the
// look area dragged sideways to turn, nothing else, so the game sees only the input a player
// gives it. The way is planned on the screen's navigation mesh from where the player stands to
// the mesh point nearest the target (or, when no walk from the player reaches that point, the
// nearest point that one does), and followed corner by corner.
//
// Each frame, before it runs (steer): the yaw error between the view's facing and the direction
// to the next corner is turned away by one drag of error / (degrees per pixel) over the look
// area, and the stick is held forward at cos(error) (at least 0.2; released while the error is
// above 60 degrees, so a sharp corner is turned standing). The view turns in the frame the drag
// is pressed in or in the next one, depending on whether the look area's script updates before
// or after the body's, so the next drag waits until the view has taken this one (at most three
// frames; a drag the game ignores is then given up):
//
//   frame  before the frame                  during the frame               after the frame
//   n      drag: pointer down, moved by dx   the look area measures dx      the pointer lifts
//   n+1    (drag in flight)                  the view turns (here or at n)  facing moved: taken
//   n+2    next drag, if still off course
//
// A drag pressed just before the walk ends may still turn the view in the frame after it.
//
// The path is planned again every second, and sooner when the player has strayed from it.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Engine;
class Joystick;
class NavWorld;
class Object;
class PointerArea;
}  // namespace engine

namespace app {

// What the driver moves: the player's object (its FirstPersonBody turns it), the joystick that
// walks it, the look area that turns it, and a finger id free for the drags.
struct GotoRig {
    engine::Object* player = nullptr;
    engine::Joystick* stick = nullptr;
    engine::PointerArea* look_area = nullptr;
    int finger = 0;
};

class GotoDriver {
public:
    // Within this horizontal distance of the goal the player has arrived, metres.
    static constexpr float arrive_distance = 0.5f;
    // How far the player's pivot may stand above or below the goal on the mesh and still be on
    // its level; floors of the house lie about 2.5 apart, the pivot 0.8 above its floor.
    static constexpr float level_tolerance = 1.5f;

    enum class Status {
        walking,
        arrived,         // within arrive_distance of the goal, horizontally
        movement_taken,  // the game took the player's movement away (canmove, capture, escape)
        failed,          // see failure()
    };

    // Finds the goal (the mesh point nearest `target`) and plans the way there from where the
    // player stands. False with `error` when the screen has no mesh near the target, no path
    // leads there, or the rig cannot turn the player. `frame_time` is the runner's fixed frame
    // time, seconds. Keeps the path buffer of an earlier walk.
    bool begin(engine::Engine& engine, const GotoRig& rig, engine::Vec3 target, double frame_time, std::string& error);
    // Where the walk stands now; after begin(), before each frame.
    Status status();
    // Before a frame, while walking: sets the stick and presses a drag when one is due.
    void steer();
    // After the frame: lifts the drag's finger and sees whether the view has taken the drag.
    void observe();
    // Lets go of the stick and lifts a finger still down. Safe to call more than once.
    void end();

    engine::Vec3 goal() const { return goal_; }
    // The player's position (or the last one seen, once it is gone), and its horizontal
    // distance from the goal.
    engine::Vec3 player_position() const;
    float distance_left() const;
    const std::string& failure() const { return failure_; }

private:
    bool plan(engine::Vec3 from);
    bool reachable_goal(engine::NavWorld& nav, engine::Vec3 target, std::string& error);
    bool off_path(engine::Vec3 at) const;
    // Degrees of turn per pixel of horizontal drag, as the player's look applies them now.
    float degrees_per_pixel() const;
    // Yaw the view is turning to (the body's look target), degrees: 0 faces +z, 90 faces +x.
    float target_yaw() const;
    // A point of the look area that a press reaches; false when other elements cover it all.
    bool press_point(engine::Vec2& at) const;

    engine::Engine* engine_ = nullptr;
    engine::Ref<engine::Object> player_;
    engine::Ref<engine::Joystick> stick_;
    engine::Ref<engine::PointerArea> look_;
    int finger_ = 0;
    double frame_time_ = 1.0 / 60.0;

    engine::Vec3 goal_{0.0f};
    engine::Vec3 last_seen_{0.0f};
    std::vector<engine::Vec3> path_;   // corners from the plan's start to the goal; reused
    std::vector<engine::Vec3> spare_;  // the next plan goes here first; swapped in when it works
    std::size_t next_ = 0;             // the corner walked to
    double since_plan_ = 0.0;          // seconds of frames since the last plan

    bool finger_down_ = false;  // a drag was pressed before the frame that is running
    int drag_frames_ = -1;      // frames since the drag in flight was pressed; -1: none
    float drag_turn_ = 0.0f;    // degrees the drag in flight turns the view
    float drag_from_yaw_ = 0.0f;
    engine::Vec2 drag_end_{0.0f};  // where the drag's finger lifts
    std::string failure_;
};

}  // namespace app
