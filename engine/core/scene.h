#pragma once
// A scene: the objects of one screen, the behaviours on them, their running sequences and the
// screen's modules (physics world, navigation), torn down together when the screen ends.
//
// Mid-frame changes are safe: objects created during a step join the lists at their end and
// are not visited by the step that is running; destroy() only marks, and marked objects are
// deleted at the end of the current step (end_step).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Behaviour;
class Engine;

// A per-screen engine module with its place in the frame (physics, navigation, ...).
class SceneModule {
public:
    virtual ~SceneModule() = default;
    virtual void on_component_added(Component&) {}
    virtual void on_component_removed(Component&) {}
    // After every object of a freshly loaded screen exists and is wired.
    virtual void on_scene_loaded() {}
    // A write to the local pose of `watched` or of an object above it (see Object's watching).
    virtual void on_pose_written(Object& /*watched*/) {}
    // A component's own setter changed what the module reads of it (a collider's size).
    virtual void on_component_changed(Component&) {}
    virtual void fixed_step(float) {}                       // frame step 4, after fixed_update
    virtual void move_agents(float) {}                      // frame step 7
};

// The sequences of a scene, each tied to the behaviour (and object) that started it.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    void add(Routine::handle h, Behaviour* owner);
    // Resumes every sequence whose wait has ended (frame step 6).
    void resume_due(double now, std::int64_t frame);
    // Ends the sequences of behaviours whose object is no longer active, or of one behaviour.
    void end_inactive();
    void end_owned_by(const Behaviour* owner);
    void end_owned_by_object(const Object* object);
    void end_all();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Routine::handle handle;
        Behaviour* owner;
        ObjectId object;
        bool ended;
    };
    void sweep();
    std::vector<Entry> entries_;
    bool resuming_ = false;
};

struct SceneSettings {
    Vec3 ambient{0.5f, 0.5f, 0.5f};        // ambient sky colour, 0..1
    // Distance fog: what lies d metres away keeps exp(-(density d)^2) of its own colour and
    // takes the rest from the fog colour, which is also the colour behind everything.
    Vec3 fog_color{0.0f, 0.0f, 0.0f};      // 0..1
    float fog_density = 0.0f;              // per metre; 0: no fog
};

class Scene {
public:
    Scene(Engine& engine, std::string screen);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& screen() const { return screen_; }

    // Creates an object (active) under `parent` or at the root. Its behaviours get awake and
    // on_enable when activate_new(object) runs (the loader and instantiate do that).
    Object& create_object(std::string name, Object* parent = nullptr);
    // Runs awake/on_enable for a freshly created subtree that is active in the hierarchy.
    void activate_new(Object& root);
    void destroy(Object& object);                       // takes effect at end_step

    // Lookups: first match in creation order; null when absent.
    Object* find(std::string_view name) const;
    Object* find_path(std::string_view path) const;     // "Player/MainCamera"
    Object* find_with_tag(std::string_view tag) const;
    void find_all_with_tag(std::string_view tag, std::vector<Object*>& out) const;
    // What a scene file or a tool means by `name_or_path`: a path from a root
    // ("Player/MainCamera", or a root's own name), else the one object with that name. A name
    // may stand in several places of the tree (siblings never share one); such a name alone
    // finds nothing, and `ambiguous`, when given, then lists the paths that would.
    Object* find_named(std::string_view name_or_path, std::string* ambiguous = nullptr) const;
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
    const std::vector<Object*>& roots() const { return roots_; }

    // The frame's steps for scripts (the engine's frame loop calls them in order).
    void run_starts();
    void run_fixed_updates();
    void run_updates();
    void end_step();                                    // deletes what destroy() marked

    RoutineScheduler& routines() { return routines_; }
    SceneSettings settings;

    void add_module(std::unique_ptr<SceneModule> module);
    // Remembers its answers by type (scripts and the engine ask every frame); adding a module
    // forgets them.
    template <typename T>
    T* find_module() const {
        for (const ModuleLookup& l : module_lookups_)
            if (l.type == &typeid(T)) return static_cast<T*>(l.module);
        T* found = nullptr;
        for (const auto& m : modules_)
            if (auto* t = dynamic_cast<T*>(m.get())) {
                found = t;
                break;
            }
        module_lookups_.push_back({&typeid(T), found});
        return found;
    }
    const std::vector<std::unique_ptr<SceneModule>>& modules() const { return modules_; }

    // Hooks used by Object and Component.
    void component_added(Component& component);
    void object_active_changed(Object& object, bool now_active);
    void behaviour_enabled_changed(Behaviour& behaviour);
    void root_changed(Object& object, bool is_root);
    void pose_written(Object& watched) {
        for (const auto& m : modules_) m->on_pose_written(watched);
    }
    void component_changed(Component& component) {
        for (const auto& m : modules_) m->on_component_changed(component);
    }

private:
    void awake_and_enable(Behaviour& b);
    void send_disable(Behaviour& b);
    void delete_marked();

    Engine* engine_;
    std::string screen_;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Object*> roots_;
    // The behaviours that may have an update or a fixed_update, in creation order: one whose
    // script has none drops out the first time the base version runs.
    std::vector<Behaviour*> updaters_;
    std::vector<Behaviour*> fixed_updaters_;
    std::vector<Behaviour*> unstarted_;                 // waiting for their start, in creation order
    std::vector<std::unique_ptr<SceneModule>> modules_;
    struct ModuleLookup {
        const std::type_info* type;
        SceneModule* module;
    };
    mutable std::vector<ModuleLookup> module_lookups_;
    RoutineScheduler routines_;
    bool has_marked_ = false;
    bool tearing_down_ = false;
};

}  // namespace engine
