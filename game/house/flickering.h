#pragma once
// A flickering light: every frame one value from 0 to 1 is drawn (engine::random().value());
// above 0.9 the light switches to its other state. It changes on about one frame in ten, at
// most once per frame, so the flicker follows the frame rate. Nothing happens at start.

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/render/render_components.h"
#include "engine/scene/registry.h"

namespace game {

class flickering : public engine::Behaviour {
public:
    engine::Ref<engine::Light> light;

    static void fields(engine::Fields<flickering>& f);

    void update() override;
};

}  // namespace game
