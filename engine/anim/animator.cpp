/*
 * Reads an animation state machine from JSON and steps it once per update. The three load
 * functions check their lists and turn names into indexes, so transitions must be loaded after the
 * parameters and states they refer to. Game code then sets parameters by name, and update tests
 * the transitions against those values and the time spent in the current state. Parameters of
 * every type keep their value as an int, with 0 and 1 standing for false and true. Bad scene data
 * throws SceneError, while a wrong parameter name at run time is logged and ignored.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/registry.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Gives the same words the scene file uses for "type", so messages match what the author of the
// scene wrote.
const char* parameter_kind(Animator::ParameterType t) {
    switch (t) {
        case Animator::ParameterType::trigger: return "trigger";
        case Animator::ParameterType::boolean: return "bool";
        case Animator::ParameterType::integer: return "int";
    }
    return "?";
}

// Checks that `item` is an object whose keys are all among `allowed`.
void expect_keys(const json& item, std::initializer_list<const char*> allowed) {
    if (!item.is_object()) throw SceneError{"expected an object, found " + detail::describe(item)};
    for (auto it = item.begin(); it != item.end(); ++it) {
        bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
        if (known) continue;
        // Naming the allowed keys makes a typo easy to mend: "lenght" in a state gives: unknown
        // key "lenght"; expected name, tag, length.
        std::string list;
        for (const char* k : allowed) list += (list.empty() ? "" : ", ") + std::string(k);
        throw SceneError{"unknown key \"" + it.key() + "\"; expected " + list};
    }
}

// Returns a text that is never empty, so names read through it can be compared and shown in
// messages without a further check.
std::string required_text(const json& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end()) throw SceneError{std::string("missing \"") + key + "\""};
    if (!it->is_string() || it->get<std::string>().empty())
        throw SceneError{std::string("\"") + key + "\": expected a text, found " + detail::describe(*it)};
    return it->get<std::string>();
}

// Reads as long long first so the range is checked before narrowing: 3000000000 is refused instead
// of wrapping. A number written as 2.0 is refused too, because the JSON library holds it as a
// float.
int whole_number(const json& v, const char* key) {
    if (!v.is_number_integer() || v.get<long long>() < std::numeric_limits<int>::min() ||
        v.get<long long>() > std::numeric_limits<int>::max())
        throw SceneError{std::string("\"") + key + "\": expected a whole number, found " + detail::describe(v)};
    return static_cast<int>(v.get<long long>());
}

// Runs `fn` on each item of a list, prefixing errors with the item's index.
template <typename Fn>
void for_each_item(const json& list, Fn fn) {
    if (!list.is_array()) throw SceneError{"expected a list, found " + detail::describe(list)};
    for (std::size_t i = 0; i < list.size(); ++i) {
        try {
            fn(list[i]);
        } catch (SceneError& e) {
            // Prefixes add up from the inside out, so a bad condition is reported as "item 2:
            // condition 0: ...", counting from 0.
            throw SceneError{"item " + std::to_string(i) + ": " + e.message};
        }
    }
}

}  // namespace

// Builds the new list aside and stores it only once every item has passed, so an error leaves the
// old parameters in place. The other two loaders work the same way.
void Animator::load_parameters(const json& list) {
    std::vector<Parameter> out;
    for_each_item(list, [&](const json& item) {
        expect_keys(item, {"name", "type", "default"});
        Parameter p;
        p.name = required_text(item, "name");
        // Lookups stop at the first match, so a second parameter of the same name could never be
        // reached.
        if (std::any_of(out.begin(), out.end(), [&](const Parameter& q) { return q.name == p.name; }))
            throw SceneError{"the parameter \"" + p.name + "\" is named twice"};
        std::string type = required_text(item, "type");
        if (type == "trigger")
            p.type = ParameterType::trigger;
        else if (type == "bool")
            p.type = ParameterType::boolean;
        else if (type == "int")
            p.type = ParameterType::integer;
        else
            throw SceneError{"\"type\": expected trigger, bool or int, found " + detail::describe(item["type"])};
        if (auto d = item.find("default"); d != item.end()) {
            if (p.type == ParameterType::integer) {
                p.value = whole_number(*d, "default");
            } else {
                // Triggers take true or false as well; one with a default of true starts out set
                // and can fire a transition on the first update.
                if (!d->is_boolean())
                    throw SceneError{"\"default\": expected true or false, found " + detail::describe(*d)};
                p.value = d->get<bool>() ? 1 : 0;
            }
        }
        out.push_back(std::move(p));
    });
    parameters_ = std::move(out);
}

void Animator::load_states(const json& list) {
    std::vector<State> out;
    for_each_item(list, [&](const json& item) {
        expect_keys(item, {"name", "tag", "length"});
        State s;
        s.name = required_text(item, "name");
        // A state of this name could not be told apart from the "from" that matches every state.
        if (s.name == "any") throw SceneError{"\"any\" names every state in transitions; choose another state name"};
        if (std::any_of(out.begin(), out.end(), [&](const State& q) { return q.name == s.name; }))
            throw SceneError{"the state \"" + s.name + "\" is named twice"};
        if (auto t = item.find("tag"); t != item.end()) {
            if (!t->is_string()) throw SceneError{"\"tag\": expected a text, found " + detail::describe(*t)};
            s.tag = t->get<std::string>();
        }
        if (auto l = item.find("length"); l != item.end()) {
            // Zero is allowed; normalized_time treats such a state as already finished.
            if (!l->is_number() || l->get<double>() < 0.0)
                throw SceneError{"\"length\": expected seconds (0 or more), found " + detail::describe(*l)};
            s.length = l->get<float>();
        }
        out.push_back(std::move(s));
    });
    states_ = std::move(out);
    // The first state in the list is the starting one, and loading starts it from the beginning.
    current_ = 0;
    state_time_ = 0.0;
}

// Resolves names against states_ and parameters_ as they are now and stores positions, so the
// indexes hold only while those lists keep their order.
void Animator::load_transitions(const json& list) {
    // Gives the position of a state: with idle, run and jump, "run" is 1. The error lists the
    // known names.
    auto state_index = [&](const std::string& name) {
        for (std::size_t i = 0; i < states_.size(); ++i)
            if (states_[i].name == name) return static_cast<int>(i);
        std::string known;
        for (const State& s : states_) known += (known.empty() ? "" : ", ") + s.name;
        throw SceneError{"no state named \"" + name + "\"; states: " + (known.empty() ? "none" : known)};
    };
    std::vector<Transition> out;
    for_each_item(list, [&](const json& item) {
        expect_keys(item, {"from", "to", "conditions", "exit_time"});
        Transition t;
        std::string from = required_text(item, "from");
        // "any" is accepted only here; as a "to" it fails, since no state may carry that name.
        t.from = from == "any" ? any_state : state_index(from);
        t.to = state_index(required_text(item, "to"));
        if (auto c = item.find("conditions"); c != item.end()) {
            if (!c->is_array()) throw SceneError{"\"conditions\": expected a list, found " + detail::describe(*c)};
            for (std::size_t i = 0; i < c->size(); ++i) {
                const json& cj = (*c)[i];
                try {
                    expect_keys(cj, {"parameter", "mode", "value"});
                    std::string name = required_text(cj, "parameter");
                    auto p = std::find_if(parameters_.begin(), parameters_.end(),
                                          [&](const Parameter& q) { return q.name == name; });
                    if (p == parameters_.end()) {
                        std::string known;
                        for (const Parameter& q : parameters_) known += (known.empty() ? "" : ", ") + q.name;
                        throw SceneError{"no parameter named \"" + name + "\"; parameters: " +
                                         (known.empty() ? "none" : known)};
                    }
                    Condition cond;
                    cond.parameter = static_cast<int>(p - parameters_.begin());
                    std::string mode = required_text(cj, "mode");
                    bool integer = p->type == ParameterType::integer;
                    // Each test pairs a mode with the parameter types it suits, and a pair that
                    // matches none falls through to the error. Here !integer covers both triggers
                    // and bools, while "ifnot" is for bools alone.
                    if (mode == "if" && !integer)
                        cond.mode = ConditionMode::if_set;
                    else if (mode == "ifnot" && p->type == ParameterType::boolean)
                        cond.mode = ConditionMode::if_not;
                    else if (mode == "equals" && integer)
                        cond.mode = ConditionMode::equals;
                    else if (mode == "greater" && integer)
                        cond.mode = ConditionMode::greater;
                    else if (mode == "less" && integer)
                        cond.mode = ConditionMode::less;
                    else if (mode == "notequal" && integer)
                        cond.mode = ConditionMode::not_equal;
                    else
                        throw SceneError{"mode \"" + mode + "\" does not apply to the " + parameter_kind(p->type) +
                                         " \"" + name + "\"; a trigger takes if, a bool if or ifnot, an int "
                                         "equals, greater, less or notequal"};
                    auto v = cj.find("value");
                    // An int needs a number to compare with. For the others a value would have no
                    // effect, so it is refused instead of being silently dropped.
                    if (integer) {
                        if (v == cj.end()) throw SceneError{"missing \"value\" for the int \"" + name + "\""};
                        cond.value = whole_number(*v, "value");
                    } else if (v != cj.end()) {
                        throw SceneError{"\"value\" does not apply to mode \"" + mode + "\""};
                    }
                    t.conditions.push_back(cond);
                } catch (SceneError& e) {
                    throw SceneError{"condition " + std::to_string(i) + ": " + e.message};
                }
            }
        }
        if (auto e = item.find("exit_time"); e != item.end()) {
            if (!e->is_number() || e->get<double>() < 0.0)
                throw SceneError{"\"exit_time\": expected a fraction of the state's length (0 or more), found " +
                                 detail::describe(*e)};
            // The flag is needed because 0 is a valid exit time. Values above 1 are valid too: 1.5
            // in a state 2 seconds long means 3 seconds after entry.
            t.has_exit_time = true;
            t.exit_time = e->get<float>();
        }
        // Without either the transition would be taken every frame.
        if (t.conditions.empty() && !t.has_exit_time) throw SceneError{"a transition needs conditions or an exit_time"};
        out.push_back(std::move(t));
    });
    transitions_ = std::move(out);
}

// Keeps calls made every frame from flooding the log. Only the name is remembered, so a different
// complaint about the same name also stays quiet.
void Animator::warn_once(std::string_view name, std::string_view what) const {
    if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
    warned_.emplace_back(name);
    log("anim: " + std::string(what) + "; ignored");
}

// Returns the parameter's index, or -1 after a warning when the name is unknown or has another
// type. Callers must test for -1 before indexing.
int Animator::find(std::string_view name, ParameterType type) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name != name) continue;
        if (parameters_[i].type == type) return static_cast<int>(i);
        const char* kind = parameter_kind(type);
        warn_once(name, "parameter \"" + std::string(name) + "\" on \"" + object().path() + "\" is a " +
                            parameter_kind(parameters_[i].type) + ", not " + (kind[0] == 'i' ? "an " : "a ") + kind);
        return -1;
    }
    warn_once(name, "no parameter \"" + std::string(name) + "\" on \"" + object().path() + "\"");
    return -1;
}

void Animator::set_trigger(std::string_view name) {
    // The trigger stays set until a transition that tests it is taken or reset_trigger clears it.
    // Setting it twice before then counts once.
    if (int i = find(name, ParameterType::trigger); i >= 0) parameters_[i].value = 1;
}

void Animator::reset_trigger(std::string_view name) {
    if (int i = find(name, ParameterType::trigger); i >= 0) parameters_[i].value = 0;
}

void Animator::set_bool(std::string_view name, bool value) {
    if (int i = find(name, ParameterType::boolean); i >= 0) parameters_[i].value = value ? 1 : 0;
}

bool Animator::get_bool(std::string_view name) const {
    int i = find(name, ParameterType::boolean);
    // An unknown name or a parameter of another type reads as false; get_integer gives 0 in the
    // same case.
    return i >= 0 && parameters_[i].value != 0;
}

void Animator::set_integer(std::string_view name, int value) {
    if (int i = find(name, ParameterType::integer); i >= 0) parameters_[i].value = value;
}

int Animator::get_integer(std::string_view name) const {
    int i = find(name, ParameterType::integer);
    return i >= 0 ? parameters_[i].value : 0;
}

const std::string& Animator::current_state_name() const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string none;
    return states_.empty() ? none : states_[current_].name;
}

const std::string& Animator::current_state_tag() const {
    static const std::string none;
    return states_.empty() ? none : states_[current_].tag;
}

bool Animator::is_current_state(std::string_view name) const { return !states_.empty() && states_[current_].name == name; }

// Time in the state as a fraction of its length. It is not wrapped at 1: after 0.75 seconds in a
// state of 0.5 it gives 1.5.
double Animator::normalized_time() const {
    if (states_.empty()) return 0.0;
    float length = states_[current_].length;
    // A state of no length has played out as soon as it is entered.
    return length > 0.0f ? state_time_ / length : std::numeric_limits<double>::infinity();
}

// Loading has matched the mode to the parameter's type, so comparing the stored int is enough
// here.
bool Animator::holds(const Condition& c) const {
    int v = parameters_[c.parameter].value;
    switch (c.mode) {
        case ConditionMode::if_set: return v != 0;
        case ConditionMode::if_not: return v == 0;
        case ConditionMode::equals: return v == c.value;
        case ConditionMode::greater: return v > c.value;
        case ConditionMode::less: return v < c.value;
        case ConditionMode::not_equal: return v != c.value;
    }
    return false;
}

bool Animator::fires(const Transition& t) const {
    // The exit time is a lower bound, not an exact moment: once it has passed, the transition can
    // still fire in later frames when its conditions come true.
    if (t.has_exit_time && normalized_time() < t.exit_time) return false;
    // With no conditions this is true, so an exit time alone is enough to fire.
    return std::all_of(t.conditions.begin(), t.conditions.end(), [&](const Condition& c) { return holds(c); });
}

// Uses up the triggers that this transition tests, so one set_trigger does not drive a second
// transition. Other triggers stay set, and bools and ints keep their values.
void Animator::enter(const Transition& t) {
    for (const Condition& c : t.conditions)
        if (parameters_[c.parameter].type == ParameterType::trigger) parameters_[c.parameter].value = 0;
    current_ = t.to;
    // Time beyond the exit point is not carried over: leaving a 1.0 second state at 1.02 starts
    // the next one at 0.
    state_time_ = 0.0;
}

void Animator::update() {
    if (states_.empty()) return;
    // Time moves on before the tests, so an exit time reached in this frame counts in this frame.
    state_time_ += time().delta();
    // Transitions from "any" go first, and within each pass the earlier one in the list wins. The
    // current state is skipped as a target, or a bool that stays true would restart that state
    // every frame.
    for (const Transition& t : transitions_)
        if (t.from == any_state && t.to != current_ && fires(t)) {
            enter(t);
            // At most one transition is taken per update. Going on to the second loop would test
            // it against the state just entered.
            return;
        }
    // A transition that names its own state as both "from" and "to" is allowed here and restarts
    // that state.
    for (const Transition& t : transitions_)
        if (t.from == current_ && fires(t)) {
            enter(t);
            return;
        }
}

}  // namespace engine
