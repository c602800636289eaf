#pragma once
// The running engine: the services scripts use and the frame loop that drives a screen.
//
// The frame, in order (one call of run_frame):
//   1. the game clock advances; input events apply; the user interface dispatches pointer
//      presses and releases, button clicks, slider and toggle changes: their handlers run here
//   2. advert SDK events that arrived since the last frame: their handlers run here
//   3. start of every enabled behaviour on an active object that has not started
//   4. physics, in fixed steps of Time::fixed_delta (at most a few per frame): fixed_update of
//      every behaviour, the world step, then trigger enter, stay and exit events
//   5. update of every behaviour
//   6. timed sequences whose wait has ended resume (a zero wait resumes on a later frame)
//   7. navigation agents steer and move by the frame time
//   8. a requested screen change takes effect: the screen is torn down (its sequences end),
//      the new screen's objects are created (awake, on_enable in file order); their start
//      comes at step 3 of the next frame. The last request of a frame wins
//   9. the audio pass (every source's state to the sound backend, the captions), the advert
//      panel, then render (window) and the frame's trace output
// Objects destroyed during a step are deleted at the end of that step. While an advert
// covers the screen, the frame's presses reach no widget (the panel takes them).
//
// Sound: headless the audio system's backend is the null one. The window program calls
// audio.open_device(...) once after creating the engine; --record-audio calls
// audio.record_to(...). Nothing else is needed per frame: the pass runs inside run_frame.
//
// Scripts reach the services through the free functions at the bottom (engine::time(), ...).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ads/ads.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/platform/links.h"
#include "engine/ui/overlay.h"
#include "engine/ui/ui.h"

namespace engine {

struct EngineConfig {
    bool headless = true;
    std::string content_dir;                   // folder with scenes/ and settings.json
    std::uint32_t seed = 1;
    Platform platform = Platform::linux_desktop;
    std::string prefs_path;                    // empty: a fresh store in memory
    AdSimulation ads;
    bool echo_log = true;                      // log lines to stderr too
};

// The listener of all sound: one volume for everything.
struct Listener {
    float volume = 1.0f;
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();                                 // flushes the settings store
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }

    Log log;
    Trace trace;
    Time time;
    Random random;
    Prefs prefs;
    Input input;
    UiSystem ui;
    Listener listener;
    AudioSystem audio;                         // the clip bank and the sound backend
    Overlay overlay;                           // drawn over every screen by the window
    AdProvider ads;
    LinkOpener links;

    // Screens. request_screen() takes effect at step 8 of the frame (the last request wins);
    // an unknown name is refused with a log line listing the known screens.
    bool request_screen(std::string_view name);
    // Loads a screen at once, replacing the current one (start-up, tests). On failure the
    // current screen stays and `error` says what and where.
    bool open_screen_now(std::string_view name, std::string* error = nullptr);
    // Loads a scene file that is not a registered screen (fixture scenes in tests).
    bool open_scene_file(const std::string& path, std::string* error = nullptr);
    // Loads a scene from text (tests' small fixture scenes); `label` names it in messages.
    bool open_scene_text(const std::string& text, const std::string& label, std::string* error = nullptr);
    Scene* scene() const { return scene_.get(); }
    const std::string& screen() const;
    const std::string& pending_screen() const { return pending_screen_; }

    // A screen change that failed to load during a frame: the program cannot go on.
    const std::string& fatal_error() const { return fatal_error_; }

    // One frame of `delta` seconds (headless: fixed; window: measured, capped at 0.1 s).
    void run_frame(double delta);

    // Called after every frame (trace output of the scenario runner, the window's render).
    std::function<void()> on_frame_end;
    // Called as a frame begins, with its time step (a recorder of the run).
    std::function<void(double delta)> on_frame_start;
    // Called after a screen has been loaded and its objects created.
    std::function<void(Scene&)> on_screen_loaded;

    std::string scene_path(std::string_view file) const;
    // A file of the content folder ("audio/clips.json").
    std::string content_path(std::string_view file) const;

private:
    bool load_into_new_scene(const std::string& screen, const std::string& path, const std::string* text,
                             std::string* error);

    EngineConfig config_;
    std::unique_ptr<Scene> scene_;
    std::string pending_screen_;
    std::string fatal_error_;
    std::string no_screen_;
};

namespace detail {
// The most recently created engine that is still alive; kept by Engine's constructor and
// destructor. A plain pointer, since scripts ask for it several times a frame.
inline Engine* current_engine = nullptr;
}  // namespace detail

// The engine that scripts run in (the most recently created one that is still alive).
inline Engine& current() { return *detail::current_engine; }
inline bool has_current() { return detail::current_engine != nullptr; }

// Services for scripts.
inline Time& time() { return current().time; }
inline Random& random() { return current().random; }
inline Prefs& prefs() { return current().prefs; }
inline Input& input() { return current().input; }
inline AdProvider& ads() { return current().ads; }
inline LinkOpener& links() { return current().links; }
inline Listener& listener() { return current().listener; }
inline bool load_screen(std::string_view name) { return current().request_screen(name); }

}  // namespace engine
