#pragma once
// Components sit on objects. Behaviour (behaviour.h) is the scripted kind; the engine's own
// kinds (colliders, renderers, widgets) derive from Component directly.
//
// enabled: a component that is switched off keeps its state but takes no part in the frame.
// on_enabled_changed lets engine components react (a collider leaves the physics world).

#include <string_view>

namespace engine {

class Behaviour;
class Object;
struct ComponentType;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool is_active_and_enabled() const;
    // This component as a script, or null for the engine's own kinds (known once, when the
    // component joins its object, so that the frame never searches types for it).
    Behaviour* as_behaviour() const { return behaviour_; }

    // Tells the scene's modules that something they read of this component changed: called by
    // an engine component's setters, and by a write of one of its fields by name (a tool's, a
    // scenario's).
    void fields_written();

    // The registered type (set by the registry when the component was made from a scene file
    // or a template; null for components added by code without one).
    const ComponentType* type() const { return type_; }
    std::string_view type_name() const;
    void set_type(const ComponentType* type) { type_ = type; }     // by whoever made it from a type

protected:
    // Called after the flag changed (not when it is set to what it was).
    virtual void on_enabled_changed() {}
    // The object's active-in-hierarchy state changed (engine components resync here).
    virtual void on_object_active_changed() {}

private:
    friend class Object;
    friend class Scene;
    friend class ComponentRegistry;
    Object* object_ = nullptr;
    Behaviour* behaviour_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
};

}  // namespace engine
