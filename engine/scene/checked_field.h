#pragma once
// Scene fields whose values are checked: a component that cannot refuse a value by itself gets
// the check in its field, so a scene file with a wrong value is refused at load with the object
// and the field named, and a tool's write of it is refused too.

#include <functional>
#include <sstream>
#include <string>

#include "engine/scene/registry.h"

namespace engine::detail {

// The number as the file wrote it, or as a tool gave it.
inline std::string number_text(const nlohmann::json* j, float value) {
    if (j && j->is_number()) return j->dump();
    std::ostringstream s;
    s << value;
    return s.str();
}

// A check returns what was expected and found, or nothing when the value is fine.
template <typename V>
using Check = std::function<std::string(const V& value, const nlohmann::json* source)>;

inline Check<float> at_least_zero(const char* what) {
    return [what](const float& v, const nlohmann::json* j) -> std::string {
        if (v >= 0.0f) return {};
        return std::string("expected ") + what + " of 0 or more, found " + number_text(j, v);
    };
}

inline Check<float> above_zero(const char* what) {
    return [what](const float& v, const nlohmann::json* j) -> std::string {
        if (v > 0.0f) return {};
        return std::string("expected ") + what + " above 0, found " + number_text(j, v);
    };
}

// A field read and written through a getter and a setter, with an optional check applied to
// both scene files and tools.
template <typename T, typename V>
FieldInfo property(std::string name, std::function<V(const T&)> get, std::function<void(T&, const V&)> set,
                   Check<V> check = {}) {
    using Codec = FieldCodec<V>;
    FieldInfo info;
    info.name = std::move(name);
    info.expected = Codec::expected;
    info.load = [set, check](Component& c, const nlohmann::json& j, ReferenceResolver& resolver) {
        V value{};
        Codec::load(j, value, resolver);
        if (check)
            if (std::string why = check(value, &j); !why.empty()) throw SceneError{why};
        set(static_cast<T&>(c), value);
    };
    info.read = [get](const Component& c) { return Codec::read(get(static_cast<const T&>(c))); };
    info.write = [get, set, check](Component& c, const ToolValue& tool) {
        V value = get(static_cast<const T&>(c));
        if (!Codec::write(value, tool)) return false;
        if (check && !check(value, nullptr).empty()) return false;
        set(static_cast<T&>(c), value);
        c.fields_written();
        return true;
    };
    return info;
}

template <typename T, typename V>
FieldInfo checked(std::string name, V T::*member, Check<V> check) {
    return property<T, V>(
        std::move(name), [member](const T& t) { return t.*member; }, [member](T& t, const V& v) { t.*member = v; },
        std::move(check));
}

}  // namespace engine::detail
