/*
 * Keeps scene objects' hierarchy, active flags and world poses consistent with each other. Changes
 * push outwards: a new parent moves the child lists and watch counts and then recomputes the
 * active flags down the subtree, while a local pose write reaches the watched objects at and below
 * it. World poses are pulled instead: a read climbs to the root and recomposes only where a local
 * value or the parent's stamp differs from the cached copy. The scene is told of activity changes,
 * root changes, watched poses and new components.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <cstring>

#include "engine/core/behaviour.h"
#include "engine/core/check.h"
#include "engine/core/scene.h"

namespace engine {

Object::Object(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    id_ = detail::object_table().add(this);
}

Object::~Object() { detail::object_table().remove(id_); }

// Every change of parent comes through here as well, so this is where the hierarchy epoch moves.
void Object::refresh_active() {
    hierarchy_changed();
    bool now = active_ && (!parent_ || parent_->active_in_hierarchy_);
    active_in_hierarchy_ = now;
    // Children come after the flag is stored, because each reads it from its parent.
    for (Object* c : children_) c->refresh_active();
}

void Object::set_active(bool active) {
    if (active_ == active) return;
    // Taken before the refresh overwrites it. Under an inactive parent both states are false, so
    // the scene hears nothing.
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
    const int watches = watches_below_;
    // The count covers the whole subtree, so all of it leaves the old ancestors and joins the new
    // ones. With 3 watches here and below, each old ancestor loses 3 and each new one gains 3.
    if (watches && parent_) parent_->count_watches_below(-watches);
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    bool was_root = parent_ == nullptr;
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (watches && parent_) parent_->count_watches_below(watches);
    refresh_active();
    if (was_root != (parent_ == nullptr)) scene_->root_changed(*this, parent_ == nullptr);
}

void Object::attach_to(Object* parent) {
    if (parent == parent_) return;
    // Climbing from the new parent meets this object only if the move would close a loop, in which
    // walks up or down the tree would not end.
    for (Object* p = parent; p; p = p->parent_)
        ENGINE_CHECK(p != this, "object: cannot attach an object under itself");
    // World values are composed through the parent, so they must be read before it changes.
    Vec3 world_position = position();
    Quat world_rotation = rotation();
    Vec3 world_scale = lossy_scale();
    bool was = is_active();
    set_parent_raw(parent);
    set_pose(world_position, world_rotation);
    Vec3 parent_scale = parent ? parent->lossy_scale() : Vec3(1.0f);
    Vec3 scale = world_scale;
    // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent's scale is
    // zero keeps the world value, avoiding a division by zero.
    for (int i = 0; i < 3; ++i)
        if (parent_scale[i] != 0.0f) scale[i] = world_scale[i] / parent_scale[i];
    set_local_scale(scale);
    notify_active_changed(was);
}

void Object::watch_pose() {
    ++pose_watches_;
    count_watches_below(1);
}

void Object::unwatch_pose() {
    // A surplus call is ignored, so the counts cannot go below zero.
    if (pose_watches_ == 0) return;
    --pose_watches_;
    count_watches_below(-1);
}

void Object::count_watches_below(int delta) {
    for (Object* o = this; o; o = o->parent_) o->watches_below_ += delta;
}

// The watched objects at and below this one, each told to the scene's modules.
void Object::tell_pose_written() {
    if (pose_watches_) scene_->pose_written(*this);
    // Equal counts mean no descendant is watched, so the walk stops here.
    if (watches_below_ == pose_watches_) return;
    for (Object* c : children_)
        if (c->watches_below_) c->tell_pose_written();
}

Object* Object::find_child(std::string_view name) const {
    for (Object* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

std::string Object::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

namespace {
std::uint64_t next_world_stamp = 0;

// Bitwise, so that a NaN written by a script compares equal to itself and a signed zero
// counts as a change: the cache then gives exactly what composing the locals would.
bool same_bits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }
}  // namespace

const Object::WorldCache& Object::refresh_world() const {
    WorldCache& w = world_;
    checked_in_pass_ = current_still_pass_;
    const WorldPose* p = parent_ ? &parent_->world().pose : nullptr;
    // The parent's pose was brought up to date just above, so its stamp is current. A change in a
    // distant ancestor gives a new stamp at each level down and so reaches this comparison.
    bool fresh = w.pose.stamp != 0 && w.parent == parent_ && (!p || w.parent_stamp == p->stamp) &&
                 same_bits(&w.local_position, &local_position_, sizeof local_position_) &&
                 same_bits(&w.local_rotation, &local_rotation_, sizeof local_rotation_) &&
                 same_bits(&w.local_scale, &local_scale_, sizeof local_scale_);
    if (fresh) return w;
    w.local_position = local_position_;
    w.local_rotation = local_rotation_;
    w.local_scale = local_scale_;
    w.parent = parent_;
    if (p) {
        // The parent's transform_point, rotation and scale composed as one.
        w.pose.position = p->position + p->rotation * (p->scale * local_position_);
        w.pose.rotation = p->rotation * local_rotation_;
        w.pose.scale = p->scale * local_scale_;
        w.parent_stamp = p->stamp;
    } else {
        w.pose.position = local_position_;
        w.pose.rotation = local_rotation_;
        w.pose.scale = local_scale_;
        w.parent_stamp = 0;
    }
    // Incremented before use, so the first stamp is 1 and 0 stays free to mean never worked out.
    w.pose.stamp = ++next_world_stamp;
    return w;
}

Vec3 Object::position() const { return parent_ ? world().pose.position : local_position_; }

Quat Object::rotation() const { return parent_ ? world().pose.rotation : local_rotation_; }

Vec3 Object::lossy_scale() const { return parent_ ? world().pose.scale : local_scale_; }

Vec3 Object::transform_point(Vec3 local) const {
    const WorldPose& w = world().pose;
    return w.position + w.rotation * (w.scale * local);
}

Vec3 Object::inverse_transform_point(Vec3 world_point) const {
    const WorldPose& w = world().pose;
    // Undoes transform_point in reverse order: position, rotation, scale. Unrotated at x 10 with
    // scale 2, local 3 maps to 16, and (16 - 10) / 2 gives 3 back. A zero scale axis is left
    // undivided.
    Vec3 p = glm::inverse(w.rotation) * (world_point - w.position);
    for (int i = 0; i < 3; ++i)
        if (w.scale[i] != 0.0f) p[i] /= w.scale[i];
    return p;
}

Vec3 Object::local_position_at(Vec3 world) const { return parent_ ? parent_->inverse_transform_point(world) : world; }

Quat Object::local_rotation_at(Quat world) const {
    return parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

void Object::set_position(Vec3 world) { set_local_position(local_position_at(world)); }

void Object::set_rotation(Quat world) { set_local_rotation(local_rotation_at(world)); }

void Object::set_pose(Vec3 world_position, Quat world_rotation) {
    local_rotation_ = local_rotation_at(world_rotation);
    local_position_ = local_position_at(world_position);
    pose_written();
}

void Object::rotate_around(Vec3 point, Vec3 axis, float degrees) {
    Quat turn = angle_axis(degrees, axis);
    // The offset from the point is turned, then the object itself by the same rotation. Turning 90
    // degrees about y around the origin takes an object from z = 1 to x = 1.
    set_position(point + turn * (position() - point));
    set_rotation(turn * rotation());
}

void Object::look_at(Vec3 point) {
    Vec3 direction = point - position();
    // A point this close gives no usable direction, so the rotation stays as it was.
    if (glm::length(direction) < 1e-6f) return;
    set_rotation(look_rotation(direction));
}

Component& Object::add_component(std::unique_ptr<Component> component) {
    component->object_ = this;
    component->behaviour_ = dynamic_cast<Behaviour*>(component.get());
    hierarchy_changed();
    // Remembered answers include null for a type not found, which would otherwise hide the new
    // component.
    for (Lookup& l : lookups_) l = {};
    Component& c = *component;
    components_.push_back(std::move(component));
    if (Behaviour* b = c.as_behaviour()) behaviours_.push_back(b);
    // Comes last, so the scene sees the component with its owner set and already in the lists.
    scene_->component_added(c);
    return c;
}

}  // namespace engine
