#pragma once
// The settings screen, opened from the menu: volume and sensitivity sliders, a mask toggle
// whose sense is the inverse of the difficulty screen's (on hides the mask), a captions toggle,
// and a back button that stores both sliders. Escape goes back too but stores nothing.

#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace game {

class keyboard : public engine::Behaviour {
public:
    engine::Ref<engine::Toggle> ismaskon;  // on: the mask is hidden (stored "ismaskon" 0)
    engine::Ref<engine::Slider> sensitivity;
    engine::Ref<engine::Slider> volume;
    engine::Ref<engine::Button> tagasi;  // back to the menu
    engine::Ref<engine::Toggle> captions;     // on: the caption bar names the sounds (stored "captions")

    static void fields(engine::Fields<keyboard>& f);

    void start() override;
    void update() override;

    void goback();
    void ToggleValueChanged(bool isOn);
    void CaptionsValueChanged(bool isOn);
};

}  // namespace game
