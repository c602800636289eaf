/*
 * Holds the parts of Component that need the full Object, Scene and registry types.
 */
#include "engine/core/component.h"

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"

namespace engine {

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Set before the hook runs, so that code reached from on_enabled_changed reads the new state.
    enabled_ = enabled;
    on_enabled_changed();
}

void Component::fields_written() {
    if (object_) object_->scene().component_changed(*this);
}

bool Component::is_active_and_enabled() const { return enabled_ && object_ && object_->is_active(); }

std::string_view Component::type_name() const { return type_ ? std::string_view(type_->name) : std::string_view(); }

}  // namespace engine
