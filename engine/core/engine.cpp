/*
 * Owns the running scene and drives it frame by frame. Screens are looked up in the registry and
 * loaded into a fresh Scene, which replaces the old one. run_frame takes input, advert events,
 * starts, fixed steps, updates, routines and agents in a fixed order, with the scene's end_step
 * after each stage. A requested screen change waits until those stages are over, so the scene
 * stays the same throughout them.
 */
#include "engine/core/engine.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/ads/advert_panel.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_list.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

namespace engine {

namespace {
// Live engines in order of creation; the last one is the current engine.
std::vector<Engine*>& engines() {
    static std::vector<Engine*> list;
    return list;
}
}  // namespace


// Members are initialised in the order they are declared, so config_ must be declared after
// random, ads and links, which read config before it is moved from.
Engine::Engine(EngineConfig config)
    : random(config.seed),
      ads(config.ads, [this] { return time.now(); }, &trace),
      links(config.headless, &trace, [this](std::string_view line) { log.write(line); }),
      config_(std::move(config)) {
    engines().push_back(this);
    detail::current_engine = this;
    set_current_log(&log);
    log.trace = &trace;
    log.echo_to_stderr = config_.echo_log;
    trace.clock = [this] { return time.now(); };
    trace.frame = [this] { return time.frame(); };
    input.platform = config_.platform;
    if (!config_.prefs_path.empty())
        prefs = Prefs::open_file(config_.prefs_path, [this](std::string_view line) { log.write(line); });
    prefs.log = [this](std::string_view line) { log.write(line); };
    // Failing to load the clips is only logged; the engine still starts.
    if (!audio.load_clips(content_path("audio/clips.json"))) log.write(audio.clips_error());
}

Engine::~Engine() {
    // The scene ends while the engine's other members still exist, and before the flush, so
    // preferences written as it closes are included.
    scene_.reset();
    prefs.flush();
    auto& list = engines();
    // Engines may be destroyed in any order. With A then B created, destroying either one leaves
    // the other current.
    std::erase(list, this);
    detail::current_engine = list.empty() ? nullptr : list.back();
    set_current_log(list.empty() ? nullptr : &list.back()->log);
}

const std::string& Engine::screen() const { return scene_ ? scene_->screen() : no_screen_; }

std::string Engine::content_path(std::string_view file) const {
    // Absolute paths pass through unchanged; others are joined to the content folder, so
    // "audio/clips.json" becomes <content>/audio/clips.json.
    if (!file.empty() && file.front() == '/') return std::string(file);
    std::string dir = config_.content_dir.empty() ? std::string(NH_SOURCE_DIR) + "/content" : config_.content_dir;
    return dir + "/" + std::string(file);
}

std::string Engine::scene_path(std::string_view file) const {
    if (!file.empty() && file.front() == '/') return std::string(file);
    return content_path("scenes/" + std::string(file));
}

bool Engine::request_screen(std::string_view name) {
    if (!registry().find_screen(name)) {
        log.write("scene: no screen named \"" + std::string(name) + "\"; known screens: " + registry().screen_names());
        return false;
    }
    // Only noted here and acted on near the end of run_frame. A later valid request in the same
    // frame replaces this one; an unknown name leaves it in place.
    pending_screen_ = std::string(name);
    return true;
}

// Switches at once and destroys the current scene, so code running inside that scene should use
// request_screen. An unknown name leaves the current scene open.
bool Engine::open_screen_now(std::string_view name, std::string* error) {
    const std::string* file = registry().find_screen(name);
    if (!file) {
        if (error)
            *error = "scene: no screen named \"" + std::string(name) + "\"; known screens: " + registry().screen_names();
        return false;
    }
    return load_into_new_scene(std::string(name), scene_path(*file), nullptr, error);
}

bool Engine::open_scene_file(const std::string& path, std::string* error) {
    return load_into_new_scene(path, path, nullptr, error);
}

bool Engine::open_scene_text(const std::string& text, const std::string& label, std::string* error) {
    return load_into_new_scene(label, label, &text, error);
}

bool Engine::load_into_new_scene(const std::string& screen_name, const std::string& path, const std::string* text,
                                 std::string* error) {
    // The old screen goes first, so that its sequences and objects end before the new
    // screen's scripts are created, as on a phone.
    prefs.flush();
    ui.reset();
    scene_.reset();
    auto scene = std::make_unique<Scene>(*this, screen_name);
    Scene* raw = scene.get();
    // Every screen has a physics world, a navigation world and the renderer's lists; each
    // costs nothing when the screen has no bodies, agents or things to draw.
    raw->add_module(make_physics_world());
    raw->add_module(make_nav_world());
    raw->add_module(std::make_unique<RenderList>());
    raw->add_module(make_audio_scene());
    // Installed before loading, so that code run by the load already finds this scene through the
    // engine. raw stays valid, as only the ownership moves.
    scene_ = std::move(scene);
    LoadResult r = text ? load_scene(*raw, *text, path) : load_scene_file(*raw, path);
    if (!r.ok) {
        // A partly loaded scene is discarded. The previous one is already gone, so the engine is
        // left with no scene, which run_frame allows for.
        scene_.reset();
        if (error) *error = r.error;
        return false;
    }
    if (trace.is_open()) trace.emit("load", {{"screen", screen_name}});
    if (on_screen_loaded) on_screen_loaded(*raw);
    return true;
}

void Engine::run_frame(double delta) {
    if (on_frame_start) on_frame_start(delta);
    time.begin_frame(delta);
    input.begin_frame(delta);
    ui.covered = ads.is_showing();
    Scene* s = scene_.get();
    if (s) {
        ui.dispatch(*s, input);
        s->end_step();
    }
    ads.deliver_events();
    if (s) {
        s->end_step();
        s->run_starts();
        s->end_step();
        // May be none, one or several, as physics time catches up with the frame's time.
        int steps = time.take_fixed_steps();
        for (int i = 0; i < steps; ++i) {
            time.set_in_fixed_step(true);
            s->run_fixed_updates();
            // Modules step after the scripts' fixed updates, so they see what those changed in the
            // same step.
            for (auto& m : s->modules()) m->fixed_step(time.fixed_delta);
            time.set_in_fixed_step(false);
            s->end_step();
        }
        s->run_updates();
        s->end_step();
        s->routines().resume_due(time.now(), time.frame());
        s->end_step();
        for (auto& m : s->modules()) m->move_agents(time.frame_delta());
        s->end_step();
    }
    if (!pending_screen_.empty()) {
        // Taken out and cleared before opening, so a request made while the new screen loads is
        // kept for the next frame. From here on s may point to a destroyed scene and must not be
        // used.
        std::string next = std::move(pending_screen_);
        pending_screen_.clear();
        std::string error;
        if (!open_screen_now(next, &error)) fatal_error_ = error;
    }
    audio.end_frame(*this);
    update_advert_panel(ads, overlay.advert);
    if (on_frame_end) on_frame_end();
}

}  // namespace engine
