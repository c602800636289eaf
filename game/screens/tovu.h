#pragma once
// The studio splash: the studio's title moves away while its sound plays at 1.5 s, and the
// menu follows at 2 s.

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace game {

class tovu : public engine::Behaviour {
public:
    engine::Ref<engine::Text> tovus;         // the studio title
    engine::Ref<engine::AudioSource> tovsi;  // the splash sound

    static void fields(engine::Fields<tovu>& f);

    void start() override;
    void update() override;

private:
    engine::Routine tovusi();
};

}  // namespace game
