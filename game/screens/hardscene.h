#pragma once
// The difficulty screen: easy, medium and hard open the day screen with the difficulty that
// the game screen tunes the bear by; a sensitivity slider, a volume slider and a mask toggle
// set the stored settings. The chosen difficulty and the sensitivity taken from the slider are
// shared state (shared::hardscene), as the game screen and later visits read them.
//
// Only easy stores the volume and flushes the store; medium and hard store the sensitivity
// alone. Escape (held) goes back to the tutorial, storing the sensitivity taken at screen start
// rather than the slider's present position.

#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace game {

class hardscene : public engine::Behaviour {
public:
    engine::Ref<engine::Button> easy;
    engine::Ref<engine::Button> medium;
    engine::Ref<engine::Button> hard;
    engine::Ref<engine::Slider> sensitivity;
    engine::Ref<engine::Toggle> masktoggle;  // on: the mask is shown
    engine::Ref<engine::Slider> volume;

    static void fields(engine::Fields<hardscene>& f);

    void start() override;
    void update() override;

    void easyclick();
    void medclick();
    void hardclick();
    void ToggleValueChanged(bool isOn);

private:
    // The steps every difficulty button takes, `easy` adding the volume and the flush.
    void choose(int difficulty, bool is_easy);
    float slider_value(const engine::Ref<engine::Slider>& slider, float fallback) const;
};

}  // namespace game
