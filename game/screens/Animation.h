#pragma once
// The intro: starts the advertising SDK (nothing waits for it), moves the logo away, plays its
// sound at 1.5 s and opens the menu at 2.8 s.

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace game {

class Animation : public engine::Behaviour {
public:
    engine::Ref<engine::Image> hsLogo;             // the logo
    engine::Ref<engine::AudioSource> audioSource;  // the intro sound

    static void fields(engine::Fields<Animation>& f);

    void start() override;
    void update() override;

private:
    engine::Routine loadNewScrene();
};

}  // namespace game
