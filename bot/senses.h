#pragma once
// What the built-in player perceives of the house after each frame, as a player would: where
// it stands and what it holds, whether the joystick is on screen, which beams are lit, whether
// it burns (the burning sound plays), and the bear, but only while the bear is in sight (in
// the camera's view, not behind a wall, near enough for the light there is) or heard (its
// footsteps, within earshot through walls). Nothing here reads or writes a script's state.

#include <string_view>
#include <vector>

#include "bot/house.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Engine;
class Object;
class Scene;
class AudioSource;
}  // namespace engine

namespace bot {

// Where the bear was last perceived.
struct BearTrack {
    bool seen = false;   // in sight after this frame
    bool heard = false;  // in earshot after this frame
    bool ever = false;   // perceived at some time this night
    engine::Vec3 position{0.0f};
    engine::Vec3 velocity{0.0f};  // metres a second, from the last perceptions one after another
    double at = -1e9;             // game clock of the last perception
    bool sensed() const { return seen || heard; }
};

// A laser beam as it shows: its footprint, its heights, lit or dark, and since when.
struct BeamView {
    engine::Ref<engine::Object> object;
    engine::Vec2 min{0.0f}, max{0.0f};  // x and z
    float y0 = 0.0f, y1 = 0.0f;
    bool lit = false;
    double since = 0.0;  // game clock of the last change between lit and dark
};

class Senses {
public:
    // How far the bear can be seen in light, in the dark, and in the dark with the flashlight in
    // hand; how far its steps are heard.
    static constexpr float sight_in_light = 20.0f;
    static constexpr float sight_in_dark = 6.0f;
    static constexpr float sight_by_flashlight = 12.0f;
    static constexpr float hearing = 9.0f;

    // A new night on `scene`: forgets the bear and finds the beams.
    void begin(engine::Scene& scene);
    // After a frame.
    void update(engine::Engine& engine);

    // True once a frame of the night has been looked at.
    bool ready() const { return ready_; }
    engine::Object* player() const { return player_.get(); }
    engine::Vec3 position() const { return position_; }
    engine::Vec3 facing() const { return facing_; }  // horizontal, unit
    bool joystick_shown() const { return joystick_shown_; }
    house::Item carried() const { return carried_; }
    bool dark() const { return dark_; }
    bool burning() const { return burning_; }
    double burned_at() const { return burned_at_; }
    const BearTrack& bear() const { return bear_; }
    const std::vector<BeamView>& beams() const { return beams_; }
    // The item's object (null once gone).
    engine::Object* item(house::Item item) const;

private:
    void see_bear(engine::Engine& engine, engine::Scene& scene, engine::Object& bear);
    bool in_sight(engine::Scene& scene, engine::Object& bear, engine::Vec3 at) const;
    static constexpr double look_every = 1.0 / 15.0;  // seconds between looks at the bear

    engine::Ref<engine::Object> player_, camera_, bear_object_, joystick_;
    engine::Ref<engine::Object> items_[3];
    std::vector<engine::Ref<engine::AudioSource>> burn_sounds_;
    std::vector<BeamView> beams_;
    engine::Vec3 position_{0.0f}, facing_{0.0f, 0.0f, 1.0f};
    bool ready_ = false;
    bool joystick_shown_ = false;
    house::Item carried_ = house::Item::none;
    bool dark_ = false;
    bool burning_ = false;
    double burned_at_ = -1e9;
    BearTrack bear_;
    bool in_sight_ = false;
    double looked_at_ = -1e9;
};

// A button the player can press now: its object is active, it is interactable, and a tap at its
// centre reaches it (nothing covers it).
bool button_shown(engine::Engine& engine, std::string_view name);
// Taps the button with finger `finger`: pressed and released at the next frame's input step.
bool press_button(engine::Engine& engine, std::string_view name, int finger);

}  // namespace bot
