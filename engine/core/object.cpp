#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/check.h"
#include "engine/core/scene.h"

namespace engine {

Object::Object(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    id_ = detail::object_table().add(this);
}

Object::~Object() { detail::object_table().remove(id_); }

void Object::refresh_active() {
    bool now = active_ && (!parent_ || parent_->active_in_hierarchy_);
    active_in_hierarchy_ = now;
    for (Object* c : children_) c->refresh_active();
}

void Object::set_active(bool active) {
    if (active_ == active) return;
    bool was = is_active();
    active_ = active;
    refresh_active();
    notify_active_changed(was);
}

void Object::notify_active_changed(bool was_active) {
    bool now = is_active();
    if (now != was_active) scene_->object_active_changed(*this, now);
}

void Object::set_parent_raw(Object* parent) {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    bool was_root = parent_ == nullptr;
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    refresh_active();
    if (was_root != (parent_ == nullptr)) scene_->root_changed(*this, parent_ == nullptr);
}

void Object::attach_to(Object* parent) {
    if (parent == parent_) return;
    for (Object* p = parent; p; p = p->parent_)
        ENGINE_CHECK(p != this, "object: cannot attach an object under itself");
    Vec3 world_position = position();
    Quat world_rotation = rotation();
    Vec3 world_scale = lossy_scale();
    bool was = is_active();
    set_parent_raw(parent);
    set_position(world_position);
    set_rotation(world_rotation);
    Vec3 parent_scale = parent ? parent->lossy_scale() : Vec3(1.0f);
    for (int i = 0; i < 3; ++i)
        local_scale[i] = parent_scale[i] != 0.0f ? world_scale[i] / parent_scale[i] : world_scale[i];
    notify_active_changed(was);
}

Object* Object::find_child(std::string_view name) const {
    for (Object* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

std::string Object::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Vec3 Object::position() const {
    return parent_ ? parent_->transform_point(local_position) : local_position;
}

Quat Object::rotation() const {
    return parent_ ? parent_->rotation() * local_rotation : local_rotation;
}

Vec3 Object::lossy_scale() const {
    return parent_ ? parent_->lossy_scale() * local_scale : local_scale;
}

Vec3 Object::transform_point(Vec3 local) const {
    return position() + rotation() * (lossy_scale() * local);
}

Vec3 Object::inverse_transform_point(Vec3 world) const {
    Vec3 p = glm::inverse(rotation()) * (world - position());
    Vec3 scale = lossy_scale();
    for (int i = 0; i < 3; ++i)
        if (scale[i] != 0.0f) p[i] /= scale[i];
    return p;
}

void Object::set_position(Vec3 world) {
    local_position = parent_ ? parent_->inverse_transform_point(world) : world;
}

void Object::set_rotation(Quat world) {
    local_rotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

void Object::rotate_around(Vec3 point, Vec3 axis, float degrees) {
    Quat turn = angle_axis(degrees, axis);
    set_position(point + turn * (position() - point));
    set_rotation(turn * rotation());
}

void Object::look_at(Vec3 point) {
    Vec3 direction = point - position();
    if (glm::length(direction) < 1e-6f) return;
    set_rotation(look_rotation(direction));
}

Component& Object::add_component(std::unique_ptr<Component> component) {
    component->object_ = this;
    Component& c = *component;
    components_.push_back(std::move(component));
    scene_->component_added(c);
    return c;
}

}  // namespace engine
