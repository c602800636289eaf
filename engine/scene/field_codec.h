/*
 * Converts field values between JSON, tool values and C++ members, and builds the registration
 * templates on top of that. Each FieldCodec specialisation offers load, which throws SceneError on
 * a value it refuses, read, which yields a tool value, and write, which returns false on refusal.
 * Fields::field wraps a codec and a member pointer in closures stored in the ComponentType, and
 * ComponentRegistry::add creates that type and lets T::fields fill it. Shared variables use the
 * same codecs for reading and writing, but not for loading.
 */
#pragma once
// How each kind of scene field is read from a file and read or written by tools.
// Included by registry.h; not for scripts.

#include <cmath>
#include <limits>
#include <sstream>

namespace engine::detail {

// A double as a float, when it lies within the float's range (a larger one has no float).
inline std::optional<float> as_float(double d) {
    // Written as a negated <= so that NaN, for which every comparison is false, is refused along
    // with infinities and values such as 1e39. The cast below is defined only for a value within
    // range.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

inline float json_number(const nlohmann::json& j, const char* expected) {
    if (!j.is_number()) throw SceneError{std::string("expected ") + expected + ", found " + describe(j)};
    auto f = as_float(j.get<double>());
    if (!f) throw SceneError{std::string("expected ") + expected + " within a float's range, found " + describe(j)};
    return *f;
}

// The same `expected` text serves the list and its items, so [1, "a", 3] is reported as a list of
// 3 numbers expected, with the text item as what was found.
template <int N>
inline glm::vec<N, float> json_vector(const nlohmann::json& j, const char* expected) {
    if (!j.is_array() || j.size() != N) throw SceneError{std::string("expected ") + expected + ", found " + describe(j)};
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) v[i] = json_number(j[i], expected);
    return v;
}

// Gives nothing when the tool sent another kind of value; a text such as "5" is not parsed into a
// number.
inline std::optional<double> tool_number(const ToolValue& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

template <>
struct FieldCodec<bool> {
    static constexpr const char* expected = "true or false";
    static void load(const nlohmann::json& j, bool& m, ReferenceResolver&) {
        if (!j.is_boolean()) throw SceneError{std::string("expected ") + expected + ", found " + describe(j)};
        m = j.get<bool>();
    }
    // Tools see a bool as a number, 1 or 0, and write() takes every number other than 0 as true,
    // so 0.5 sets it.
    static std::optional<ToolValue> read(const bool& m) { return ToolValue(m ? 1.0 : 0.0); }
    static bool write(bool& m, const ToolValue& v) {
        auto d = tool_number(v);
        if (!d) return false;
        m = *d != 0.0;
        return true;
    }
};

template <>
struct FieldCodec<int> {
    static constexpr const char* expected = "a whole number";
    static void load(const nlohmann::json& j, int& m, ReferenceResolver&) {
        // Goes by how the number is written: 3 is accepted, but 3.0 is a floating-point value in
        // JSON and is refused.
        if (!j.is_number_integer()) throw SceneError{std::string("expected ") + expected + ", found " + describe(j)};
        // Has to be tested before the signed read: 18446744073709551615 would turn into -1 as a
        // long long and then pass the range test.
        const bool huge = j.is_number_unsigned() && j.get<unsigned long long>() > std::numeric_limits<int>::max();
        auto v = j.get<long long>();
        if (huge || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            throw SceneError{std::string("expected ") + expected + " in 32 bits, found " + describe(j)};
        m = static_cast<int>(v);
    }
    static std::optional<ToolValue> read(const int& m) { return ToolValue(static_cast<double>(m)); }
    static bool write(int& m, const ToolValue& v) {
        auto d = tool_number(v);
        // The floor test refuses 2.5 and also NaN, which is unequal to itself. Infinity equals its
        // own floor and is caught by the range tests, so the cast below always fits.
        if (!d || *d != std::floor(*d) || *d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max())
            return false;
        m = static_cast<int>(*d);
        return true;
    }
};

template <>
struct FieldCodec<float> {
    static constexpr const char* expected = "a number";
    static void load(const nlohmann::json& j, float& m, ReferenceResolver&) { m = json_number(j, expected); }
    static std::optional<ToolValue> read(const float& m) { return ToolValue(static_cast<double>(m)); }
    static bool write(float& m, const ToolValue& v) {
        auto d = tool_number(v);
        auto f = d ? as_float(*d) : std::nullopt;
        // On refusal the member keeps its old value; the same holds for the other codecs' write.
        if (!f) return false;
        m = *f;
        return true;
    }
};

template <>
struct FieldCodec<double> {
    static constexpr const char* expected = "a number";
    static void load(const nlohmann::json& j, double& m, ReferenceResolver&) {
        if (!j.is_number()) throw SceneError{std::string("expected ") + expected + ", found " + describe(j)};
        m = j.get<double>();
    }
    static std::optional<ToolValue> read(const double& m) { return ToolValue(m); }
    static bool write(double& m, const ToolValue& v) {
        auto d = tool_number(v);
        // There is no range to check for a double, but NaN and infinity are still kept out.
        if (!d || !std::isfinite(*d)) return false;
        m = *d;
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* expected = "a text";
    static void load(const nlohmann::json& j, std::string& m, ReferenceResolver&) {
        if (!j.is_string()) throw SceneError{std::string("expected ") + expected + ", found " + describe(j)};
        m = j.get<std::string>();
    }
    static std::optional<ToolValue> read(const std::string& m) { return ToolValue(m); }
    static bool write(std::string& m, const ToolValue& v) {
        if (auto* s = std::get_if<std::string>(&v)) {
            m = *s;
            return true;
        }
        return false;
    }
};

template <int N>
struct VectorCodec {
    using V = glm::vec<N, float>;
    static constexpr const char* expected = N == 2 ? "a list of 2 numbers" : N == 3 ? "a list of 3 numbers" : "a list of 4 numbers";
    static void load(const nlohmann::json& j, V& m, ReferenceResolver&) { m = json_vector<N>(j, expected); }
    // Gives the components as one text parted by spaces, such as "1 2.5 0", in the stream's
    // default precision of six significant digits. It is meant for reading only, as write() below
    // refuses every value.
    static std::optional<ToolValue> read(const V& m) {
        std::ostringstream s;
        for (int i = 0; i < N; ++i) s << (i ? " " : "") << m[i];
        return ToolValue(s.str());
    }
    static bool write(V&, const ToolValue&) { return false; }
};
template <>
struct FieldCodec<Vec2> : VectorCodec<2> {};
template <>
struct FieldCodec<Vec3> : VectorCodec<3> {};
template <>
struct FieldCodec<Vec4> : VectorCodec<4> {};

template <>
struct FieldCodec<Quat> {
    static constexpr const char* expected = "a list of 3 angles in degrees";
    // The file holds angles, the member a quaternion. read() converts back, and since different
    // angles can describe one rotation, a tool may see other numbers than the file has.
    static void load(const nlohmann::json& j, Quat& m, ReferenceResolver&) {
        m = from_euler_degrees(json_vector<3>(j, expected));
    }
    static std::optional<ToolValue> read(const Quat& m) { return VectorCodec<3>::read(to_euler_degrees(m)); }
    static bool write(Quat&, const ToolValue&) { return false; }
};

// The object a reference names; null for JSON null.
inline Object* load_object(const nlohmann::json& j, ReferenceResolver& resolver) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throw SceneError{"expected an object path, found " + describe(j)};
    Object* o = resolver.resolve(j.get<std::string>());
    // An unknown name is an error rather than null, so a misspelt path cannot pass for an empty
    // reference.
    if (!o) throw SceneError{"no object named \"" + j.get<std::string>() + "\""};
    return o;
}

template <typename T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* expected = std::is_same_v<T, Object> ? "an object path" : "a path to an object with the component";
    static void load(const nlohmann::json& j, Ref<T>& m, ReferenceResolver& resolver) {
        Object* o = load_object(j, resolver);
        if (!o) {
            m = Ref<T>();
            return;
        }
        if constexpr (std::is_same_v<T, Object>) {
            m = Ref<Object>(o);
        } else {
            // Looks the component up at load time, so the target object must already have its
            // components; Builder therefore creates them all before it loads a field.
            T* c = o->get_component<T>();
            if (!c) throw SceneError{"object \"" + o->path() + "\" has no component of the field's type"};
            m = Ref<T>(c);
        }
    }
    static std::optional<ToolValue> read(const Ref<T>& m) {
        // Tools get the object's name, not its path, and an empty text when the reference points
        // at nothing.
        T* t = m.get();
        if (!t) return ToolValue(std::string());
        if constexpr (std::is_same_v<T, Object>)
            return ToolValue(t->name());
        else
            return ToolValue(t->object().name());
    }
    static bool write(Ref<T>&, const ToolValue&) { return false; }
};

template <typename E>
struct FieldCodec<std::vector<E>> {
    static constexpr const char* expected = "a list";
    static void load(const nlohmann::json& j, std::vector<E>& m, ReferenceResolver& resolver) {
        if (!j.is_array()) throw SceneError{std::string("expected a list, found ") + describe(j)};
        m.clear();
        // Clearing first makes each item start from a default value, so nothing of the list's
        // former content remains in it.
        m.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<E>::load(j[i], m[i], resolver);
            } catch (SceneError& e) {
                // Prefixes add up in nested lists: a wrong second entry in the first inner list
                // reads "item 0: item 1: ...".
                throw SceneError{"item " + std::to_string(i) + ": " + e.message};
            }
        }
    }
    // A tool sees only the number of items.
    static std::optional<ToolValue> read(const std::vector<E>& m) { return ToolValue(static_cast<double>(m.size())); }
    static bool write(std::vector<E>&, const ToolValue&) { return false; }
};

}  // namespace engine::detail

namespace engine {

// Appends one field description to the type and returns *this so that calls chain. The closures
// cast the Component to T unchecked, so they must be used only on components made by the same
// type's create().
template <typename T>
template <typename M>
Fields<T>& Fields<T>::field(std::string name, M T::*member) {
    using Codec = detail::FieldCodec<M>;
    FieldInfo info;
    info.name = std::move(name);
    info.expected = Codec::expected;
    info.load = [member](Component& c, const nlohmann::json& j, ReferenceResolver& r) {
        Codec::load(j, static_cast<T&>(c).*member, r);
    };
    info.read = [member](const Component& c) { return Codec::read(static_cast<const T&>(c).*member); };
    info.write = [member](Component& c, const ToolValue& v) {
        if (!Codec::write(static_cast<T&>(c).*member, v)) return false;
        // Only a tool's write that was accepted reports here; loading from a file does not call
        // it.
        c.fields_written();
        return true;
    };
    type_.fields.push_back(std::move(info));
    return *this;
}

template <typename T>
concept HasFields = requires(Fields<T>& f) { T::fields(f); };

// Builds the type completely before storing it. T::fields is optional, and a type without it
// starts with no fields. The returned reference outlasts later additions because the type lives on
// the heap, so callers can go on adding fields to it.
template <typename T>
ComponentType& ComponentRegistry::add(std::string name) {
    auto type = std::make_unique<ComponentType>();
    type->name = std::move(name);
    type->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (HasFields<T>) {
        Fields<T> f(*type);
        T::fields(f);
    }
    types_.push_back(std::move(type));
    return *types_.back();
}

// Keeps the address of the variable, which must therefore live as long as the registered entry.
// Its value at this moment is copied, and reset puts that value back.
template <typename V>
void ComponentRegistry::add_variable(std::string name, V* variable) {
    using Codec = detail::FieldCodec<V>;
    V initial = *variable;
    SharedVariable s;
    s.name = std::move(name);
    s.read = [variable]() -> ToolValue {
        auto v = Codec::read(*variable);
        // A codec that yields no value is shown to tools as an empty text.
        return v ? *v : ToolValue(std::string());
    };
    s.write = [variable](const ToolValue& v) { return Codec::write(*variable, v); };
    s.reset = [variable, initial] { *variable = initial; };
    variables_.push_back(std::move(s));
}

}  // namespace engine
