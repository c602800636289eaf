/*
 * Fills a registry with the engine's own component types and says which of their members a scene
 * file or a tool can reach. ComponentFields::add registers a type under its scene name and, where
 * a fields overload for it exists here, binds keys to member pointers. The audio source is
 * registered by hand because some of its fields carry checks. State, physics and navigation types
 * come from their own register functions, called last on the same registry.
 */
#include "engine/scene/engine_components.h"

#include "engine/anim/anim_components.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/checked_field.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace engine {

// Friend of the components whose scene fields are private state behind accessors.
struct ComponentFields {
    static void fields(Fields<RectTransform>& f) {
        f.field("anchor_min", &RectTransform::anchor_min)
            .field("anchor_max", &RectTransform::anchor_max)
            .field("pivot", &RectTransform::pivot)
            .field("position", &RectTransform::position)
            .field("size", &RectTransform::size);
    }
    static void fields(Fields<Canvas>& f) { f.field("sort_order", &Canvas::sort_order); }
    static void fields(Fields<Image>& f) {
        f.field("color", &Image::color).field("sprite", &Image::sprite).field("raycast_target", &Image::raycast_target);
    }
    static void fields(Fields<Text>& f) {
        f.field("text", &Text::text)
            .field("font_size", &Text::font_size)
            .field("color", &Text::color)
            .field("alignment", &Text::alignment)
            .field("raycast_target", &Text::raycast_target);
    }
    static void fields(Fields<Button>& f) { f.field("interactable", &Button::interactable); }
    // The key "is_on" is tied straight to the private member, so a load or a tool's write stores
    // the value without passing through an accessor of Toggle.
    static void fields(Fields<Toggle>& f) { f.field("is_on", &Toggle::is_on_).field("interactable", &Toggle::interactable); }
    static void fields(Fields<Slider>& f) {
        f.field("min_value", &Slider::min_value)
            .field("max_value", &Slider::max_value)
            .field("whole_numbers", &Slider::whole_numbers)
            .field("value", &Slider::value_)
            .field("interactable", &Slider::interactable);
    }
    static void fields(Fields<ScreenButton>& f) { f.field("screen", &ScreenButton::screen); }
    // A source's clip must be one of the clip bank's: a misspelt name is refused at load
    // rather than heard as silence.
    static void add_audio_source(ComponentRegistry& r) {
        // This reference stays good while fields are added, since the registry holds each type
        // through a unique_ptr and its list can grow without moving the type.
        ComponentType& t = r.add<AudioSource>("AudioSource");
        t.fields.push_back(detail::checked<AudioSource, std::string>(
            "clip", &AudioSource::clip, [](const std::string& name, const nlohmann::json*) -> std::string {
                // With no current engine there is no clip bank to ask, so every name passes.
                if (!has_current()) return {};
                const ClipBank& bank = current().audio.clips();
                if (bank.find(name)) return {};
                return "no clip named \"" + name + "\"; known clips: " + (bank.names().empty() ? "none" : bank.names());
            }));
        // Appends to the same t.fields as the push_backs around it, so the fields stand in call
        // order: clip, loop, play_on_awake, mute, volume, range.
        Fields<AudioSource> f(t);
        f.field("loop", &AudioSource::loop).field("play_on_awake", &AudioSource::play_on_awake).field("mute", &AudioSource::mute_);
        // A volume of 0 passes, while a range of 0 is refused because its check asks for more than
        // 0.
        t.fields.push_back(detail::checked<AudioSource, float>("volume", &AudioSource::volume, detail::at_least_zero("a volume")));
        t.fields.push_back(
            detail::checked<AudioSource, float>("range", &AudioSource::range, detail::above_zero("a range in metres")));
    }

    template <typename T>
    static void add(ComponentRegistry& r, const char* name) {
        ComponentType& t = r.add<T>(name);
        // Decided at compile time: a type without an overload above, such as PointerArea, gets no
        // fields from this step and still registers.
        if constexpr (requires(Fields<T>& x) { ComponentFields::fields(x); }) {
            Fields<T> f(t);
            ComponentFields::fields(f);
        }
    }
};

void register_engine_components(ComponentRegistry& r) {
    // The text is what a scene file writes under "type"; after a rename, files with the old name
    // fail as an unknown component type.
    ComponentFields::add<Canvas>(r, "Canvas");
    ComponentFields::add<RectTransform>(r, "RectTransform");
    ComponentFields::add<Image>(r, "Image");
    ComponentFields::add<Text>(r, "Text");
    ComponentFields::add<Button>(r, "Button");
    ComponentFields::add<Toggle>(r, "Toggle");
    ComponentFields::add<Slider>(r, "Slider");
    ComponentFields::add<PointerArea>(r, "PointerArea");
    ComponentFields::add<ScreenButton>(r, "ScreenButton");
    ComponentFields::add_audio_source(r);
    register_state_components(r);
    register_physics_components(r);
    register_nav_components(r);
}

}  // namespace engine
