/*
 * Turns the scene of a running night into what a player could notice, and a wish to press a button
 * into pointer events. begin must come first for a night: it looks the objects up by name and
 * keeps references, which update reads after each frame. update refreshes the position, the
 * carried item and the darkness before it calls see_bear, because the range and the ray in
 * in_sight depend on them. The two button functions keep no state and look the button up at each
 * call.
 */
#include "bot/senses.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui.h"

namespace bot {

namespace {

engine::Vec3 flat(engine::Vec3 v) { return {v.x, 0.0f, v.z}; }

// Climbs from the object through its parents, so a collider on a limb deep below the bear still
// counts as the bear. A null object gives false.
bool is_part_of(const engine::Object* o, const engine::Object& whole) {
    for (; o; o = o->parent())
        if (o == &whole) return true;
    return false;
}

}  // namespace

void Senses::begin(engine::Scene& scene) {
    player_ = scene.find(house::player);
    camera_ = player_ ? player_->find_child("MainCamera") : nullptr;
    bear_object_ = scene.find(house::bear);
    joystick_ = scene.find(house::joystick);
    // items_ shares its index with house::items, which item() and update rely on; the list may
    // hold at most the three entries items_ has room for.
    for (std::size_t i = 0; i < house::items.size(); ++i) items_[i] = scene.find(house::item_object(house::items[i]));
    // Every source of a burning sound: a beam may have its own, or share its kind's.
    burn_sounds_.clear();
    for (const auto& o : scene.objects())
        for (const char* name : house::burn_sounds)
            if (o->name() == name)
                if (auto* source = o->get_component<engine::AudioSource>()) burn_sounds_.emplace_back(source);
    beams_.clear();
    for (const char* name : house::beams) {
        engine::Object* o = scene.find(name);
        if (!o) continue;
        BeamView b;
        b.object = o;
        // A mirrored object has a negative scale, hence the absolute values: at z 5 with a z scale
        // of -2, half is -1 and the footprint still runs from 4 to 6.
        const engine::Vec3 p = o->position(), half = o->lossy_scale() * 0.5f;
        b.min = {p.x - std::abs(half.x), p.z - std::abs(half.z)};
        b.max = {p.x + std::abs(half.x), p.z + std::abs(half.z)};
        b.y0 = p.y - std::abs(half.y);
        b.y1 = p.y + std::abs(half.y);
        beams_.push_back(b);
    }
    bear_ = {};
    in_sight_ = false;
    // A time far in the past makes the first update look at once instead of waiting for
    // look_every.
    looked_at_ = -1e9;
    ready_ = false;
    burning_ = false;
    burned_at_ = -1e9;
    carried_ = house::Item::none;
}

engine::Object* Senses::item(house::Item item) const {
    for (std::size_t i = 0; i < house::items.size(); ++i)
        if (house::items[i] == item) return items_[i].get();
    return nullptr;
}

void Senses::update(engine::Engine& engine) {
    engine::Scene* scene = engine.scene();
    engine::Object* player = player_.get();
    if (!scene || !player) return;
    const double now = engine.time.now();
    ready_ = true;
    position_ = player->position();
    // Looking straight up or down leaves no horizontal part to normalize, so the last facing is
    // kept.
    if (engine::Vec3 f = flat(player->forward()); glm::length(f) > 1e-4f) facing_ = glm::normalize(f);
    joystick_shown_ = joystick_ && joystick_->is_active();

    carried_ = house::Item::none;
    // An item is in hand while the player is its direct parent; if several are, the last in
    // house::items wins.
    for (std::size_t i = 0; i < house::items.size(); ++i)
        if (engine::Object* o = items_[i].get(); o && o->parent() == player) carried_ = house::items[i];

    // The sky goes black with the lights out; the flashlight in hand lights what it faces.
    const engine::Vec3 sky = scene->settings.ambient;
    dark_ = sky.x + sky.y + sky.z < 0.3f;

    for (BeamView& b : beams_) {
        engine::Object* o = b.object.get();
        const engine::MeshRenderer* mesh = o ? o->get_component<engine::MeshRenderer>() : nullptr;
        // A beam whose object is gone counts as dark. begin starts beams dark with since at 0, so
        // one lit in the first frame gets that frame's time, while a dark one keeps 0 until it
        // first lights.
        const bool lit = o && o->is_active() && mesh && mesh->enabled();
        if (lit != b.lit) {
            b.lit = lit;
            b.since = now;
        }
    }

    // The burning sounds loop all night and are only muted and unmuted; one that a beam's
    // switching off and on has left stopped would still be meant to sound, so an unmuted one
    // counts as heard.
    bool burning = false;
    for (const auto& ref : burn_sounds_)
        if (const engine::AudioSource* s = ref.get(); s && s->is_active_and_enabled() && !s->mute()) burning = true;
    // Only the change from not burning to burning sets the time, so burned_at tells when the
    // present or last burn began.
    if (burning && !burning_) burned_at_ = now;
    burning_ = burning;

    bear_.seen = bear_.heard = false;
    if (engine::Object* bear = bear_object_.get(); bear && bear->is_active()) see_bear(engine, *scene, *bear);
}

void Senses::see_bear(engine::Engine& engine, engine::Scene& scene, engine::Object& bear) {
    const engine::Vec3 at = bear.position();
    const float distance = glm::distance(at, position_);

    if (const auto* steps = bear.get_component<engine::AudioSource>();
        steps && steps->enabled() && steps->is_playing() && !steps->mute() && distance < hearing)
        bear_.heard = true;

    // A look is a ray through the house: taken fifteen times a second, as quick as a person
    // takes in what is before them, and kept in between.
    const double now = engine.time.now();
    if (now - looked_at_ >= look_every) {
        looked_at_ = now;
        in_sight_ = in_sight(scene, bear, at);
    }
    bear_.seen = in_sight_;

    if (!bear_.sensed()) return;
    const double dt = now - bear_.at;
    // Speed is taken only between perceptions less than half a second apart; after a longer gap
    // the path between is unknown and the velocity restarts at zero. The mix smooths jitter: a
    // bear moving at a steady 3 m/s reads 0.9 after the first step and 1.53 after the second.
    if (bear_.ever && dt > 0.0 && dt < 0.5) {
        const engine::Vec3 v = (at - bear_.position) / static_cast<float>(dt);
        bear_.velocity = glm::mix(bear_.velocity, flat(v), 0.3f);
    } else {
        bear_.velocity = engine::Vec3(0.0f);
    }
    bear_.position = at;
    bear_.at = now;
    bear_.ever = true;
}

bool Senses::in_sight(engine::Scene& scene, engine::Object& bear, engine::Vec3 at) const {
    engine::Object* camera = camera_.get();
    if (!camera) return false;
    const float range = !dark_                                   ? sight_in_light
                        : carried_ == house::Item::flashlight ? sight_by_flashlight
                                                              : sight_in_dark;
    const engine::Vec3 eye = camera->position(), to = at - eye;
    const float far = glm::length(to);
    if (far >= range) return false;
    // Half the camera's width of view: its vertical field widened to a 16:9 screen.
    float half_width = 46.0f;
    // A vertical field of 60 degrees gives tan 30 * 16 / 9 = 1.026, so about 45.7 degrees to each
    // side.
    if (const auto* cam = camera->get_component<engine::Camera>())
        half_width = glm::degrees(std::atan(std::tan(glm::radians(cam->fov_degrees * 0.5f)) * 16.0f / 9.0f));
    // Only the horizontal directions are compared, so looking up or down does not hide the bear.
    const engine::Vec3 look = flat(camera->forward()), along = flat(to);
    const bool in_view = glm::length(look) > 1e-4f && glm::length(along) > 1e-4f &&
                         glm::dot(glm::normalize(look), glm::normalize(along)) >= std::cos(glm::radians(half_width));
    // Within a metre the bear is noticed whichever way the camera points.
    if (far >= 1.0f && !in_view) return false;
    engine::RaycastHit hit;
    // A hit in the last 0.6 m before the bear does not hide it: with the bear 5 m away, something
    // at 4.2 m blocks the view and something at 4.5 m does not.
    const bool blocked = engine::raycast(scene, eye, to, far, hit, player_.get()) && hit.collider &&
                         !is_part_of(&hit.collider->object(), bear) && hit.distance < far - 0.6f;
    return !blocked;
}

bool button_shown(engine::Engine& engine, std::string_view name) {
    engine::Scene* scene = engine.scene();
    engine::Object* o = scene ? scene->find(name) : nullptr;
    if (!o || !o->is_active()) return false;
    const auto* button = o->get_component<engine::Button>();
    if (!button || !button->enabled() || !button->interactable) return false;
    // The hit must be the button's own object; anything else found at its centre, even a child,
    // makes it count as not shown.
    return engine.ui.hit_widget(*scene, engine::screen_rect(*o).center()) == o;
}

// A true answer from button_shown means that the scene and the object exist, so neither is tested
// again.
bool press_button(engine::Engine& engine, std::string_view name, int finger) {
    if (!button_shown(engine, name)) return false;
    const engine::Vec2 at = engine::screen_rect(*engine.scene()->find(name)).center();
    engine.input.push_pointer({engine::PointerEvent::Kind::down, finger, at});
    engine.input.push_pointer({engine::PointerEvent::Kind::up, finger, at});
    return true;
}

}  // namespace bot
