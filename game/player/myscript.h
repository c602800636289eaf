#pragma once
// Passes the drag of the look area to the first-person body on the same object every frame,
// and switches the body off for good while the player is being caught (kassureb 1) or is
// escaping (nuudlopeta 1): nothing on the screen switches it on again.

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/scene/registry.h"
#include "game/player/uus.h"

namespace game {

class myscript : public engine::Behaviour {
public:
    engine::Ref<uus> touchfield;

    static void fields(engine::Fields<myscript>& f);

    void update() override;
};

}  // namespace game
