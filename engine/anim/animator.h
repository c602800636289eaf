#pragma once
// Animator: the parameters and the state machine of one animated object, as state. A renderer
// reads the current state; scripts set parameters and ask which state is current.
//
// The machine comes from the scene file: parameters (trigger, bool, int), states (name, tag,
// length in seconds; the first is the default state) and transitions. A transition leads from
// one state, or from any state, to another when all its conditions hold and, if it has an exit
// time, once the current state has run that fraction of its length. Transitions are evaluated
// in update, once a frame, after the state's clock has advanced by the frame time; at most one
// is taken per frame: transitions from any state first, then those from the current state, each
// group in file order. A transition from any state never leads into the state that is already
// current, so a condition that stays true does not restart the state every frame.
//
// A trigger stays set until a transition that tests it is taken (which resets it) or a script
// resets it:
//
//   frame  script                 update                       trigger   state
//   n      set_trigger("loob")    any -> "karuloob" is taken   reset     karuloob
//   n+1    -                      nothing fires                false     karuloob
//
// Only layer 0 exists. Disabling the component freezes the machine where it is; parameters can
// still be set and take effect once it runs again.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/behaviour.h"

namespace engine {

class Animator : public Behaviour {
public:
    enum class ParameterType { trigger, boolean, integer };
    enum class ConditionMode { if_set, if_not, equals, greater, less, not_equal };
    static constexpr int any_state = -1;

    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::trigger;
        int value = 0;                         // triggers and bools as 0 or 1
    };
    struct State {
        std::string name;
        std::string tag;
        float length = 1.0f;                   // seconds; exit times are fractions of it
    };
    struct Condition {
        int parameter = 0;                     // index into parameters()
        ConditionMode mode = ConditionMode::if_set;
        int value = 0;                         // for the integer modes
    };
    struct Transition {
        int from = any_state;                  // index into states(), or any_state
        int to = 0;
        std::vector<Condition> conditions;
        bool has_exit_time = false;
        float exit_time = 0.0f;                // fraction of the from-state's length
    };

    // Parameters by name. An unknown name or a parameter of another type is logged once per
    // name and otherwise ignored (reads give false or 0).
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    void set_integer(std::string_view name, int value);
    int get_integer(std::string_view name) const;

    // The current state of layer 0 (empty texts when the machine has no states).
    const std::string& current_state_name() const;
    const std::string& current_state_tag() const;
    bool is_current_state(std::string_view name) const;
    double state_time() const { return state_time_; }           // seconds in the current state
    double normalized_time() const;                             // state_time over the length

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }

    // The scene file's "parameters", "states" and "transitions" (see anim_components.cpp).
    // Each throws SceneError with what is wrong; transitions are checked against the
    // parameters and states already read.
    void load_parameters(const nlohmann::json& list);
    void load_states(const nlohmann::json& list);
    void load_transitions(const nlohmann::json& list);

    void update() override;

private:
    // The index of the parameter of that name and type, or -1 (logged once).
    int find(std::string_view name, ParameterType type) const;
    bool holds(const Condition& c) const;
    bool fires(const Transition& t) const;
    void enter(const Transition& t);
    void warn_once(std::string_view name, std::string_view what) const;

    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    int current_ = 0;
    double state_time_ = 0.0;
    mutable std::vector<std::string> warned_;
};

}  // namespace engine
