#pragma once
// The user interface: a canvas in reference pixels (1920 x 1080, origin top left, y down),
// scaled to the window, with rectangles laid out by anchors, and the widgets scripts use.
// Hit-testing and events work headless exactly as in the window.
//
// Any aspect: the canvas keeps the reference scale of whichever side of the window is
// shorter relative to 1920 x 1080 and grows along the other (canvas_size_for), so the whole
// reference canvas always fits: a 4:3 window gets a 1920 x 1440 canvas, 21:9 a 2520 x 1080 one,
// a portrait phone a tall one. Anchors keep elements at their edges and centres; no rectangle
// becomes smaller than at 16:9, so no text that fits at 16:9 spills at another aspect.
// Headless (and at 16:9) the canvas is exactly 1920 x 1080.
//
// Layout (RectTransform): the anchors pick a reference rectangle as fractions of the parent
// (0..1, origin top left); `size` is added to its span; `pivot` (0..1) is the point of the
// element placed at the anchors' pivot point plus `position`. An object under the canvas
// without a RectTransform fills its parent.
//
// Drawing order is the hierarchy order, depth first; the topmost element is the last drawn.
// A pointer press goes to the topmost raycast target under it (an Image with raycast_target,
// or any widget); the widget that handles it is the first Button, Toggle, Slider or
// PointerArea on that object or above it. A click is a press and a release on the same
// Button (or Toggle): the release must land on it, topmost, while it is still active.
//
// Change events (Slider, Toggle) fire on user changes only; a script setting the value or the
// state does not fire them.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

class Scene;

constexpr Vec2 reference_resolution{1920.0f, 1080.0f};

// The canvas for a window of `width` x `height` pixels (see the top of this file).
Vec2 canvas_size_for(int width, int height);

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;     // top-left corner and size, reference pixels
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Marks the root of a user interface; its rectangle is the whole reference canvas.
class Canvas : public Component {
public:
    int sort_order = 0;                                // canvases with higher order draw on top
};

class RectTransform : public Component {
public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.0f};                              // pixels from the anchors' pivot point
    Vec2 size{100.0f, 100.0f};
};

// Where an object lies on a canvas of `canvas` pixels (the canvas rectangle for an object not
// under one); the one-argument form uses the running engine's canvas size.
Rect screen_rect(const Object& object, Vec2 canvas);
Rect screen_rect(const Object& object);

class Image : public Component {
public:
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string sprite;                                // a named picture; empty: plain colour
    bool raycast_target = true;
};

class Text : public Component {
public:
    std::string text;
    float font_size = 40.0f;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string alignment = "center";                  // left, center or right
    bool raycast_target = false;
};

class Button : public Component {
public:
    bool interactable = true;
    Event<> on_click;
    // The first Text on this object or its children: the button's label.
    Text* label() const;
};

class Toggle : public Component {
public:
    bool is_on() const { return is_on_; }
    void set_is_on(bool on) { is_on_ = on; }           // no change event
    void set_is_on_from_user(bool on);                 // fires on_value_changed if it changed
    bool interactable = true;
    Event<bool> on_value_changed;

private:
    friend struct ComponentFields;
    bool is_on_ = false;
};

class Slider : public Component {
public:
    float min_value = 0.0f;
    float max_value = 1.0f;
    bool whole_numbers = false;
    bool interactable = true;
    float value() const { return value_; }
    void set_value(float v);                           // clamped, no change event
    void set_value_from_user(float v);                 // fires on_value_changed if it changed
    Event<float> on_value_changed;

private:
    friend struct ComponentFields;
    float clamp(float v) const;
    float value_ = 0.0f;
};

// A plain area that reports a pointer pressed on it, the moves of that pointer while it is
// held (wherever it goes) and its release.
class PointerArea : public Component {
public:
    Event<const PointerEvent&> on_pointer_down;
    Event<const PointerEvent&> on_pointer_move;
    Event<const PointerEvent&> on_pointer_up;
};

// Loads a screen when the Button on the same object is clicked: menu-level navigation that
// needs no script of its own.
class ScreenButton : public Component {
public:
    std::string screen;
};

// The frame's user-interface step.
class UiSystem {
public:
    // The canvas the window shows, in canvas pixels; the window sets it from its size.
    Vec2 canvas_size = reference_resolution;

    // Delivers the frame's pointer events to the scene's widgets, then the keys that stand in
    // for a finger: the movement keys and the gamepad's left stick steer every shown joystick,
    // and an action key (action_keys) clicks the shown button nearest the thumb.
    void dispatch(Scene& scene, const Input& input);
    void dispatch(Scene& scene, const std::vector<PointerEvent>& events);
    // The shown, interactable button a press at its centre would reach that lies nearest to
    // `near`, or null.
    Button* nearest_button(const Scene& scene, Vec2 near) const;
    // Where the acting thumb was last: the last pointer event that no joystick took (the
    // mouse or a finger); the canvas centre before any.
    Vec2 thumb() const { return has_thumb_ ? thumb_ : canvas_size * 0.5f; }
    static constexpr const char* action_keys[] = {"e", "space", "return", "keypad_enter", "gamepad_a"};
    // The widget object that a press at `p` would reach, or null.
    Object* hit_widget(const Scene& scene, Vec2 p) const;
    // The topmost raycast target at `p`, or null.
    Object* hit_target(const Scene& scene, Vec2 p) const;
    // Ends presses (the screen changed).
    void reset() { presses_.clear(); }
    // Whether a pointer holds a press on `widget` now (a button drawn pressed).
    bool is_pressing(const Object& widget) const;
    // The objects of the scene's canvases in drawing order (valid until the next call).
    const std::vector<Object*>& draw_order(const Scene& scene) const {
        collect(scene);
        return order_;
    }

    // A panel of the program covers the screen (an advert): while set, a press lands on the
    // panel and reaches no widget, and the release of a press begun before it ends that press
    // (a pointer area hears the release) without a click; keys neither steer nor press.
    bool covered = false;

    // Changes a tool makes as the user would (the scenario runner's slider and toggle): run at
    // the start of the next dispatch, at the frame's input step, where a real drag's change
    // events fire. A change may queue another; that one waits for the next frame.
    std::vector<std::function<void()>> pending_user_changes;

private:
    struct Press {
        int pointer_id;
        ObjectId widget;
    };
    std::vector<Press> presses_;
    Vec2 thumb_{0.0f};
    bool has_thumb_ = false;
    struct CanvasEntry {
        int sort_order;
        std::size_t file_order;
        Object* root;
    };
    mutable std::vector<Object*> order_;               // reused draw-order buffer
    mutable std::vector<CanvasEntry> canvases_;        // reused, so a hit test allocates nothing
    void collect(const Scene& scene) const;
};

}  // namespace engine
