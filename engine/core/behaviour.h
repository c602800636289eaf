#pragma once
// Behaviour: the component kind that scripts derive from. The engine calls the lifecycle
// methods; all are optional.
//
//   awake            once, when the object is created, or when it is first activated if it
//                    starts inactive
//   on_enable        each time the behaviour becomes enabled on an active object
//   on_disable       each time it stops being so
//   start            once, before the behaviour's first update, at the start step of the
//                    frame after it became enabled and active
//   update           every frame
//   fixed_update     every physics step
//   on_trigger_*     when a collider enters, stays in (each physics step) or leaves a trigger
//                    of this object or of its body
//
// Timed sequences (routine.h) are started with start_routine; they belong to the object and
// end when it becomes inactive or is destroyed, or when the screen ends. Disabling the
// behaviour does not end them.

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;

class Behaviour : public Component {
public:
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    // The base versions note that the script has none, so the frame stops calling them.
    virtual void update() { has_update_ = false; }
    virtual void fixed_update() { has_fixed_update_ = false; }
    // The base versions, too, note that the script has none (see listens_to_trigger_*).
    virtual void on_trigger_enter(Collider&) { has_trigger_enter_ = false; }
    virtual void on_trigger_stay(Collider&) { has_trigger_stay_ = false; }
    virtual void on_trigger_exit(Collider&) { has_trigger_exit_ = false; }

    // Runs the sequence to its first wait now, then hands it to the screen's scheduler.
    void start_routine(Routine routine);
    // Ends every sequence this behaviour started.
    void stop_all_routines();

    bool has_started() const { return started_; }
    // False once the base version of the handler has run: the script has none, and the physics
    // world stops calling it.
    bool listens_to_trigger_enter() const { return has_trigger_enter_; }
    bool listens_to_trigger_stay() const { return has_trigger_stay_; }
    bool listens_to_trigger_exit() const { return has_trigger_exit_; }

protected:
    void on_enabled_changed() override;

private:
    friend class Scene;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_sent_ = false;        // on_enable delivered and not yet matched by on_disable
    bool has_update_ = true;
    bool has_fixed_update_ = true;
    bool has_trigger_enter_ = true;
    bool has_trigger_stay_ = true;
    bool has_trigger_exit_ = true;
};

}  // namespace engine
