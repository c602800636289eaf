/*
 * Answers lookups by name over the registered component types, screens and shared variables, and
 * words JSON values for error messages. Each lookup is a linear scan in registration order that
 * returns the first exact match, or null when nothing matches.
 */
#include "engine/scene/registry.h"

namespace engine {

namespace detail {

// Text is dumped as JSON, so it keeps its quotes: abc reads as the text "abc". A list gives only
// its length and an object no detail, which keeps messages short.
std::string describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::string: return "the text " + value.dump();
        case nlohmann::json::value_t::array: return "a list of " + std::to_string(value.size());
        case nlohmann::json::value_t::object: return "an object";
        default: return "the number " + value.dump();
    }
}

}  // namespace detail

const FieldInfo* ComponentType::find_field(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    return out;
}

void ComponentRegistry::add_screen(std::string name, std::string file) {
    screens_.emplace_back(std::move(name), std::move(file));
}

// The result points into screens_, so a later add_screen may leave it dangling when the vector
// grows.
const std::string* ComponentRegistry::find_screen(std::string_view name) const {
    for (const auto& [n, f] : screens_)
        if (n == name) return &f;
    return nullptr;
}

std::string ComponentRegistry::screen_names() const {
    std::string s;
    // The separator goes in only once s holds something, so no comma leads the list.
    for (const auto& [n, f] : screens_) s += (s.empty() ? "" : ", ") + n;
    return s;
}

const SharedVariable* ComponentRegistry::find_variable(std::string_view name) const {
    for (const auto& v : variables_)
        if (v.name == name) return &v;
    return nullptr;
}

void ComponentRegistry::reset_variables() {
    for (const auto& v : variables_) v.reset();
}

// Built on the first call, so code running during static initialisation can already register into
// it.
ComponentRegistry& registry() {
    static ComponentRegistry r;
    return r;
}

}  // namespace engine
