#pragma once
// The registry of component types and screens.
//
// Every component type that a scene file may name is registered once, by name, with a factory
// and the list of its scene fields. A script declares its fields in one small static function:
//
//   static void fields(engine::Fields<avastseen>& f) {
//       f.field("mangu", &avastseen::mangu);      // Ref<Button>: the object's Button
//       f.field("mask", &avastseen::mask);        // Ref<Object>
//   }
//   registry.add<avastseen>("avastseen");
//
// The loader uses the list to set each field from the file, and the scenario runner uses it to
// read and write a live instance's field (Class#field). Field kinds: bool, int, float, double,
// std::string, Vec2, Vec3, Vec4 (colours), Quat (degrees about x, y, z in files),
// Ref<Object>, Ref<T> for a component type T (the first T on the named object), and
// std::vector of any of these.
//
// Class-level variables that outlive screens (the game's shared state) are registered by name
// as well ("ontrigger.mitmespaev"), so scenarios can watch and set them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Scene;

// A value read from or written to a field or variable by tools (scenarios, trace).
using ToolValue = std::variant<double, std::string>;

// Thrown only inside the loader, where it becomes the load's error message.
struct SceneError {
    std::string message;
};

// Resolves object references while a scene file is wired.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // The object named by `path` (a path from the root, or a name unique in the screen); a
    // name that stands for several objects throws SceneError.
    virtual Object* resolve(const std::string& path) = 0;
};

struct FieldInfo {
    std::string name;
    std::string expected;                                          // "a number", "an object reference", ...
    std::function<void(Component&, const nlohmann::json&, ReferenceResolver&)> load;   // throws SceneError text
    std::function<std::optional<ToolValue>(const Component&)> read;                   // nullopt: not readable
    std::function<bool(Component&, const ToolValue&)> write;                           // false: wrong kind
    // (a write that takes tells the scene's modules, through Component::fields_written)
};

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    const FieldInfo* find_field(std::string_view field) const;
};

namespace detail {

std::string describe(const nlohmann::json& value);                    // for error messages

template <typename M>
struct FieldCodec;                                                     // defined in field_codec.h

}  // namespace detail

template <typename T>
class Fields {
public:
    explicit Fields(ComponentType& type) : type_(type) {}

    template <typename M>
    Fields& field(std::string name, M T::*member);

private:
    ComponentType& type_;
};

struct SharedVariable {
    std::string name;
    std::function<ToolValue()> read;
    std::function<bool(const ToolValue&)> write;
    std::function<void()> reset;                                       // back to the initial value
};

class ComponentRegistry {
public:
    // Registers T under `name`; T::fields(Fields<T>&) is called if T declares it. The type is
    // returned so that a caller can declare the fields of a class it cannot change.
    template <typename T>
    ComponentType& add(std::string name);
    const ComponentType* find(std::string_view name) const;
    std::vector<std::string> names() const;

    // Screens loaded by name, each a scene file under content/scenes/.
    void add_screen(std::string name, std::string file);
    const std::string* find_screen(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& screens() const { return screens_; }
    std::string screen_names() const;                                 // "a, b, c" for messages

    // Shared variables, by "Class.name".
    template <typename V>
    void add_variable(std::string name, V* variable);
    const SharedVariable* find_variable(std::string_view name) const;
    const std::vector<SharedVariable>& variables() const { return variables_; }
    void reset_variables();

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::vector<std::pair<std::string, std::string>> screens_;
    std::vector<SharedVariable> variables_;
};

// The process-wide registry: filled once by the game's registration list.
ComponentRegistry& registry();

}  // namespace engine

#include "engine/scene/field_codec.h"
