#pragma once
// Writes a run as a scenario that replays it: the seed, the platform, the advert provider's
// mode, the settings store as it stood at the start, the first screen, and then, frame by
// frame, every input a device pushed before the frame (touches by finger id, the mouse, keys,
// the locked mouse's motion, the gamepad's sticks) and the frame's own time step:
//
//   seed 2077
//   prefs clear
//   prefs set volume 0.800000012
//   start intro
//   touch down 0 1500 620
//   step 0.0166666667
//   touch up 0 1500 620
//   step 0.0171234
//
// `nighthouse --script FILE.scn` replays it headless frame for frame: the same pushes before the
// same steps of the same engine reach the same state. Numbers are written so that they read
// back to the very values pushed.

#include <cstdint>
#include <ostream>
#include <string>

namespace engine {
class Engine;
struct PushedInput;
}  // namespace engine

namespace app {

class Recorder {
public:
    // Writes the header to `out` and hears every push and frame of `engine` from now on; call
    // it before the first screen opens, with that screen's name.
    Recorder(engine::Engine& engine, std::ostream& out, const std::string& first_screen);
    ~Recorder();  // stops hearing
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::int64_t frames() const { return frames_; }

private:
    void pushed(const engine::PushedInput& input);
    void stepped(double delta);

    engine::Engine& engine_;
    std::ostream& out_;
    std::int64_t frames_ = 0;
};

// A float as the shortest text that reads back as the same float.
std::string exact_float(float value);
// The same for a double.
std::string exact_double(double value);

}  // namespace app
