/*
 * Owns the objects of one screen and drives the behaviours on them. A behaviour passes from awake
 * through on_enable and start to its updates, and flags on it record which calls it has had.
 * run_starts and the two update passes skip what is inactive, disabled or marked as destroyed.
 * destroy only marks objects; end_step later drops them from the lists and frees them, so pointers
 * held during a pass stay valid until then.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/check.h"
#include "engine/core/engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string screen) : engine_(&engine), screen_(std::move(screen)) {}

Scene::~Scene() {
    tearing_down_ = true;
    // Sequences go first, then modules hear of each component, both while the objects still exist.
    routines_.end_all();
    for (auto& m : modules_)
        for (auto& o : objects_)
            for (auto& c : o->components()) m->on_component_removed(*c);
    // Children first would not matter: objects hold no owning links to one another.
    objects_.clear();
    modules_.clear();
}

Object& Scene::create_object(std::string name, Object* parent) {
    auto object = std::make_unique<Object>(*this, std::move(name));
    Object& o = *object;
    // The unique_ptr keeps the object's address fixed as the list grows, so roots_ and the
    // returned reference may point at it. No behaviour wakes here; that is activate_new's step.
    objects_.push_back(std::move(object));
    if (parent)
        o.set_parent_raw(parent);
    else
        roots_.push_back(&o);
    return o;
}

void Scene::root_changed(Object& object, bool is_root) {
    if (is_root)
        roots_.push_back(&object);
    else
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
}

void Scene::component_added(Component& component) {
    if (Behaviour* b = component.as_behaviour()) {
        // Both update lists take it without asking whether it has such a method; run_each drops it
        // after a call shows that it has none.
        unstarted_.push_back(b);
        updaters_.push_back(b);
        fixed_updaters_.push_back(b);
    }
    for (auto& m : modules_) m->on_component_added(component);
}

void Scene::add_module(std::unique_ptr<SceneModule> module) {
    module_lookups_.clear();
    SceneModule& m = *module;
    modules_.push_back(std::move(module));
    for (auto& o : objects_)
        for (auto& c : o->components()) m.on_component_added(*c);
}

void Scene::awake_and_enable(Behaviour& b) {
    if (!b.awoken_) {
        // Each flag is set before its call, because the script may lead back here: if awake
        // switches its object off and on again, the inner call sends on_enable and the outer one
        // finds enable_sent_ set.
        b.awoken_ = true;
        b.awake();
    }
    // awake may have switched the object off or the behaviour off.
    if (b.enabled() && b.object().is_active() && !b.enable_sent_) {
        b.enable_sent_ = true;
        b.on_enable();
    }
}

void Scene::send_disable(Behaviour& b) {
    // Pairs on_disable with an earlier on_enable: a behaviour that was never enabled gets none,
    // and a second call does nothing.
    if (!b.enable_sent_) return;
    b.enable_sent_ = false;
    b.on_disable();
}

void Scene::activate_new(Object& root) {
    if (!root.is_active()) return;
    // Walk the subtree in creation order: parents before children, file order among siblings.
    std::vector<Behaviour*> list;
    std::vector<Object*> stack{&root};
    std::vector<Object*> order;
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!o->active_self()) continue;
        order.push_back(o);
        // Pushed in reverse so that the first child is popped first: a root with children A and B,
        // where A has the child A1, gives root, A, A1, B.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    for (Object* o : order) list.insert(list.end(), o->behaviours().begin(), o->behaviours().end());
    // The list was complete before the first call, since awake may add or destroy objects. One
    // destroyed meanwhile is skipped but still readable, as destroy only marks.
    for (Behaviour* b : list)
        if (!b->object().is_destroyed()) awake_and_enable(*b);
}

void Scene::object_active_changed(Object& object, bool now_active) {
    if (tearing_down_) return;
    std::vector<Object*> stack{&object};
    std::vector<Behaviour*> list;
    std::vector<Component*> engine_components;
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        // A child whose own flag is off was inactive before and stays so.
        if (o != &object && !o->active_self()) continue;
        for (auto& c : o->components()) {
            if (Behaviour* b = c->as_behaviour())
                list.push_back(b);
            else
                engine_components.push_back(c.get());
        }
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    // Other components are told first, so a script's on_enable or on_disable runs after them. On
    // deactivation the sequences end last.
    for (Component* c : engine_components) c->on_object_active_changed();
    if (now_active) {
        for (Behaviour* b : list) awake_and_enable(*b);
    } else {
        for (Behaviour* b : list) send_disable(*b);
        routines_.end_inactive();
    }
}

void Scene::behaviour_enabled_changed(Behaviour& b) {
    // On an inactive object nothing is sent now; awake_and_enable tests the enabled flag again
    // when the object becomes active.
    if (tearing_down_ || !b.object().is_active()) return;
    if (b.enabled())
        awake_and_enable(b);
    else
        send_disable(b);
}

void Scene::destroy(Object& object) {
    if (object.destroyed_) return;
    Object::hierarchy_changed();
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        // The whole subtree is marked before any on_disable runs, so the find functions already
        // pass over it by then.
        o->destroyed_ = true;
        for (Object* c : o->children()) stack.push_back(c);
    }
    // Its sequences end now, as they would with a deactivation.
    if (object.is_active()) {
        object.active_ = false;
        object.refresh_active();
        object_active_changed(object, false);
    }
    has_marked_ = true;
}

Object* Scene::find(std::string_view name) const {
    // Creation order decides among equal names. Inactive objects are found too, unlike in the tag
    // searches.
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name() == name) return o.get();
    return nullptr;
}

Object* Scene::find_path(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    Object* current = nullptr;
    for (Object* r : roots_)
        if (!r->destroyed_ && r->name() == head) {
            current = r;
            break;
        }
    while (current && slash != std::string_view::npos) {
        // For "a/b/c" the head is "a"; this loop then looks up "b" and, with no slash left, "c".
        // Only the first live root named "a" is followed, even if another one would match the
        // rest.
        path = path.substr(slash + 1);
        slash = path.find('/');
        current = current->find_child(path.substr(0, slash));
    }
    return current && !current->destroyed_ ? current : nullptr;
}

Object* Scene::find_with_tag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->tag == tag && o->is_active()) return o.get();
    return nullptr;
}

void Scene::find_all_with_tag(std::string_view tag, std::vector<Object*>& out) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->tag == tag && o->is_active()) out.push_back(o.get());
}

Object* Scene::find_named(std::string_view name_or_path, std::string* ambiguous) const {
    // A root with this name wins at once, even if deeper objects share it. Otherwise the name must
    // be unique; `ambiguous` is written only when several match.
    if (Object* o = find_path(name_or_path)) return o;
    if (name_or_path.find('/') != std::string_view::npos) return nullptr;
    Object* found = nullptr;
    std::string paths;
    int count = 0;
    for (const auto& o : objects_) {
        if (o->destroyed_ || o->name() != name_or_path) continue;
        found = o.get();
        paths += (count++ ? ", " : "") + o->path();
    }
    if (count <= 1) return found;
    if (ambiguous) *ambiguous = paths;
    return nullptr;
}

void Scene::run_starts() {
    // Only behaviours that have not started are visited; one waiting on an inactive object or
    // while disabled stays in the list for a later frame. Behaviours added by a start join at
    // the end and wait for the next frame.
    std::size_t count = unstarted_.size();
    if (count == 0) return;
    // Waiting behaviours are moved to the front while the others start. With A ready, B disabled
    // and C ready, B lands at 0, kept is 1, and erasing positions 1 and 2 leaves B ahead of
    // anything a start appended.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = unstarted_[i];
        bool ready = b->awoken_ && b->enabled() && b->object().is_active() && !b->object().destroyed_;
        if (ready && !b->started_) {
            b->started_ = true;
            b->start();
        }
        if (!b->started_) unstarted_[kept++] = b;
    }
    unstarted_.erase(unstarted_.begin() + static_cast<std::ptrdiff_t>(kept),
                     unstarted_.begin() + static_cast<std::ptrdiff_t>(count));
}

namespace {

// Calls `call` on each behaviour of `list` that takes part in the frame; behaviours added
// meanwhile wait for the next pass. Those whose script turned out to have no such method
// (`has` false after the call) leave the list.
template <typename Has, typename Call>
void run_each(std::vector<Behaviour*>& list, Has has, Call call) {
    std::size_t count = list.size();
    bool dropped = false;
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = list[i];
        if (b->has_started() && b->enabled() && !b->object().is_destroyed() && b->object().is_active()) {
            call(*b);
            // Removal waits until the loop is over, as erasing here would shift the entries still
            // to come.
            if (!has(*b)) dropped = true;
        }
    }
    if (dropped) std::erase_if(list, [&](Behaviour* b) { return !has(*b); });
}

}  // namespace

void Scene::run_fixed_updates() {
    run_each(fixed_updaters_, [](Behaviour& b) { return b.has_fixed_update_; }, [](Behaviour& b) { b.fixed_update(); });
}

void Scene::run_updates() {
    run_each(updaters_, [](Behaviour& b) { return b.has_update_; }, [](Behaviour& b) { b.update(); });
}

void Scene::end_step() {
    // Must not be called from within a pass, since it frees behaviours that the pass may still
    // hold.
    if (has_marked_) delete_marked();
}

void Scene::delete_marked() {
    has_marked_ = false;
    Object::hierarchy_changed();
    routines_.end_inactive();
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        for (auto& c : o->components()) {
            for (auto& m : modules_) m->on_component_removed(*c);
        }
    }
    // The pointer lists are cleaned before objects_ shrinks, because these tests read the objects
    // about to be freed.
    auto gone = [](Behaviour* b) { return b->object().destroyed_; };
    std::erase_if(updaters_, gone);
    std::erase_if(fixed_updaters_, gone);
    unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), gone), unstarted_.end());
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [](Object* o) { return o->destroyed_; }),
                 roots_.end());
    // Only the top of a destroyed subtree has a surviving parent to be unlinked from; deeper
    // children go together with theirs.
    for (auto& o : objects_)
        if (o->destroyed_ && o->parent_ && !o->parent_->destroyed_) {
            auto& siblings = o->parent_->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), o.get()), siblings.end());
        }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<Object>& o) { return o->destroyed_; }),
                   objects_.end());
}

}  // namespace engine
