/*
 * Lays out rectangles by recursing up the parent chain, finds what lies under a point by walking
 * the drawing order backwards, and turns pointer events and keys into widget events. Every hit
 * test refills the shared buffers order_ and canvases_, so a loop over order_ must not run a hit
 * test inside it. A press keeps the widget's id instead of a pointer, and each later event of that
 * pointer looks the object up again, because it may have been destroyed in between.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/joystick.h"

namespace engine {

Vec2 canvas_size_for(int width, int height) {
    // A window without area would divide by zero below, so it gets the reference canvas.
    if (width <= 0 || height <= 0) return reference_resolution;
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    float reference_aspect = reference_resolution.x / reference_resolution.y;
    // A 2000 x 1000 window has aspect 2, above 1.78, and gets 2160 x 1080; a square one gets 1920
    // x 1920.
    if (aspect >= reference_aspect) return {reference_resolution.y * aspect, reference_resolution.y};
    return {reference_resolution.x, reference_resolution.x / aspect};
}

Rect screen_rect(const Object& object) {
    return screen_rect(object, has_current() ? current().ui.canvas_size : reference_resolution);
}

// The recursion ends at a Canvas or at an object without a parent. In a 1920 x 1080 parent,
// anchors, pivot and size left at their defaults give x0 = x1 = 960 and w = 100, so the left edge
// is 960 - 50 = 910. With x anchors 0 and 1 and a size.x of -40, w is 1880 and the left edge 20: a
// negative size makes a margin on stretched elements.
Rect screen_rect(const Object& object, Vec2 canvas) {
    if (object.get_component<Canvas>() || !object.parent()) return Rect{0, 0, canvas.x, canvas.y};
    Rect parent = screen_rect(*object.parent(), canvas);
    const RectTransform* rt = object.get_component<RectTransform>();
    if (!rt) return parent;
    float x0 = parent.x + rt->anchor_min.x * parent.width;
    float x1 = parent.x + rt->anchor_max.x * parent.width;
    float y0 = parent.y + rt->anchor_min.y * parent.height;
    float y1 = parent.y + rt->anchor_max.y * parent.height;
    float w = (x1 - x0) + rt->size.x;
    float h = (y1 - y0) + rt->size.y;
    float px = x0 + (x1 - x0) * rt->pivot.x + rt->position.x;
    float py = y0 + (y1 - y0) * rt->pivot.y + rt->position.y;
    return Rect{px - rt->pivot.x * w, py - rt->pivot.y * h, w, h};
}

Text* Button::label() const { return object().get_component_in_children<Text>(); }

void Toggle::set_is_on_from_user(bool on) {
    if (on == is_on_) return;
    // Stored before the event fires, so a listener that calls is_on() reads the new state.
    is_on_ = on;
    on_value_changed.invoke(on);
}

float Slider::clamp(float v) const {
    // The limits may be given in either order; std::clamp is undefined when the lower bound
    // exceeds the upper.
    float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    v = std::clamp(v, lo, hi);
    return whole_numbers ? std::round(v) : v;
}

void Slider::set_value(float v) { value_ = clamp(v); }

void Slider::set_value_from_user(float v) {
    // Compared after clamping and rounding, so a drag past the end, or from 3 to 3.4 with
    // whole_numbers, fires nothing.
    float next = clamp(v);
    if (next == value_) return;
    value_ = next;
    on_value_changed.invoke(next);
}

namespace {

// Looks at enabled but not at interactable: a button that is not interactable still takes the
// press and shields what lies beneath it.
bool is_widget(const Object& o) {
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Toggle*>(c.get()) ||
            dynamic_cast<const Slider*>(c.get()) || dynamic_cast<const PointerArea*>(c.get()))
            return true;
    }
    return false;
}

bool is_raycast_target(const Object& o) {
    if (is_widget(o)) return true;
    if (auto* i = o.get_component<Image>(); i && i->enabled() && i->raycast_target) return true;
    if (auto* t = o.get_component<Text>(); t && t->enabled() && t->raycast_target) return true;
    return false;
}

void walk(Object* o, std::vector<Object*>& out) {
    // An inactive or destroyed object hides its whole subtree. Parents are pushed before their
    // children, so the backwards hit test meets the children first.
    if (!o->active_self() || o->is_destroyed()) return;
    out.push_back(o);
    for (Object* c : o->children()) walk(c, out);
}

// The climb starts at the target itself, so a press on an Image or Text inside a button counts for
// that button.
Object* widget_of(Object* target) {
    for (Object* o = target; o; o = o->parent())
        if (is_widget(*o)) return o;
    return nullptr;
}

}  // namespace

void UiSystem::collect(const Scene& scene) const {
    // Canvases draw in sort order, then in file order; inside one, in hierarchy order.
    order_.clear();
    canvases_.clear();
    // Only root objects start an entry; a Canvas deeper down is walked as part of its root.
    for (Object* r : scene.roots())
        if (auto* c = r->get_component<Canvas>(); c && r->active_self())
            canvases_.push_back({c->sort_order, canvases_.size(), r});
    // std::sort does not keep equal elements in order, so file_order settles equal sort orders.
    std::sort(canvases_.begin(), canvases_.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        return a.sort_order != b.sort_order ? a.sort_order < b.sort_order : a.file_order < b.file_order;
    });
    for (const CanvasEntry& c : canvases_) walk(c.root, order_);
}

bool UiSystem::is_pressing(const Object& widget) const {
    return std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) { return p.widget == widget.id(); });
}

Object* UiSystem::hit_target(const Scene& scene, Vec2 p) const {
    collect(scene);
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        Object* o = *it;
        // A canvas object's rectangle is the whole canvas, so as a target it would catch every
        // point.
        if (o->get_component<Canvas>()) continue;
        if (is_raycast_target(*o) && screen_rect(*o).contains(p)) return o;
    }
    return nullptr;
}

Object* UiSystem::hit_widget(const Scene& scene, Vec2 p) const {
    Object* t = hit_target(scene, p);
    // The topmost target decides alone: a plain Image with no widget above it in the hierarchy
    // gives null, even if a button lies beneath it.
    return t ? widget_of(t) : nullptr;
}

void UiSystem::dispatch(Scene& scene, const Input& input) {
    dispatch(scene, input.pointer_events());
    if (covered) return;
    Vec2 stick = input.movement_keys();
    // Pointer handlers have run since the last collect and may have changed the hierarchy, so the
    // order is built afresh.
    collect(scene);
    for (Object* o : order_)
        if (auto* j = o->get_component<Joystick>(); j && j->enabled()) j->steer(stick);
    bool action = false;
    // All keys fold into one flag, so several pressed in the same frame make a single click.
    for (const char* key : action_keys) action = action || input.was_key_pressed(key);
    if (!action) return;
    if (Button* b = nearest_button(scene, thumb())) {
        b->on_click.invoke();
        if (auto* sb = b->object().get_component<ScreenButton>(); sb && sb->enabled()) current().request_screen(sb->screen);
    }
}

Button* UiSystem::nearest_button(const Scene& scene, Vec2 near) const {
    collect(scene);
    std::vector<Object*> candidates = order_;   // hit tests below reuse order_
    Button* best = nullptr;
    float best_distance = 0.0f;
    for (Object* o : candidates) {
        auto* b = o->get_component<Button>();
        if (!b || !b->enabled() || !b->interactable || !o->is_active()) continue;
        Vec2 centre = screen_rect(*o).center();
        if (hit_widget(scene, centre) != o) continue;          // covered by another element
        float d = glm::length(centre - near);
        // The strict comparison keeps the earlier button in drawing order when two are equally
        // far.
        if (!best || d < best_distance) {
            best = b;
            best_distance = d;
        }
    }
    return best;
}

void UiSystem::dispatch(Scene& scene, const std::vector<PointerEvent>& events) {
    std::vector<std::function<void()>> changes;
    // The queue is swapped out first, so a change that queues another does not grow the vector
    // being looped over.
    changes.swap(pending_user_changes);
    for (auto& change : changes) change();
    for (const PointerEvent& e : events) {
        if (e.kind == PointerEvent::Kind::down) {
            // A repeated down drops the pointer's old press, so each pointer holds at most one and
            // the lookup below is unambiguous.
            std::erase_if(presses_, [&](const Press& p) { return p.pointer_id == e.pointer_id; });
            Object* w = covered ? nullptr : hit_widget(scene, e.position);
            if (!covered && (!w || !w->get_component<Joystick>())) {
                thumb_ = e.position;
                has_thumb_ = true;
            }
            if (!w) continue;
            presses_.push_back({e.pointer_id, w->id()});
            if (auto* area = w->get_component<PointerArea>(); area && area->enabled()) area->on_pointer_down.invoke(e);
            if (auto* s = w->get_component<Slider>(); s && s->enabled() && s->interactable) {
                Rect r = screen_rect(*w);
                // A slider at x 100, 400 wide, with range 0 to 10 and the pointer at 200 gives f =
                // 0.25 and the value 2.5. A rectangle without width gives min_value.
                float f = r.width > 0 ? std::clamp((e.position.x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
                s->set_value_from_user(s->min_value + f * (s->max_value - s->min_value));
            }
            continue;
        }
        auto press = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer_id == e.pointer_id; });
        if (press == presses_.end()) continue;
        Object* w = detail::object_table().find(press->widget);
        if (e.kind == PointerEvent::Kind::move) {
            // The move is dropped but the press stays recorded, so its release is still handled.
            if (covered) continue;
            if (w && w->is_active())
                if (auto* area = w->get_component<PointerArea>(); area && area->enabled()) area->on_pointer_move.invoke(e);
            // Asked again because the area's handler above may have switched the object off.
            if (w && w->is_active())
                if (auto* s = w->get_component<Slider>(); s && s->enabled() && s->interactable) {
                    Rect r = screen_rect(*w);
                    float f = r.width > 0 ? std::clamp((e.position.x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
                    s->set_value_from_user(s->min_value + f * (s->max_value - s->min_value));
                }
            continue;
        }
        // Erased before any handler runs: a handler may change presses_, which would invalidate
        // the iterator, and is_pressing no longer counts this press.
        presses_.erase(press);
        if (!w) continue;
        if (auto* area = w->get_component<PointerArea>(); area && area->enabled()) area->on_pointer_up.invoke(e);
        // Sliding off before letting go cancels the click. The hit test comes after on_pointer_up,
        // so it sees whatever that handler changed.
        if (covered || !w->is_active() || hit_widget(scene, e.position) != w) continue;
        if (auto* b = w->get_component<Button>(); b && b->enabled() && b->interactable) {
            b->on_click.invoke();
            if (auto* sb = w->get_component<ScreenButton>(); sb && sb->enabled()) current().request_screen(sb->screen);
        }
        // The opposite of the current state is passed, so the change event fires on every such
        // click.
        if (auto* t = w->get_component<Toggle>(); t && t->enabled() && t->interactable) t->set_is_on_from_user(!t->is_on());
    }
}

}  // namespace engine
