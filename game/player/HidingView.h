#pragma once
// The eye of a player hiding under a bed. The rules hold the player's body at a point of the
// bed while shared::ontrigger.kasvoodiall names one (1 to 3), with the eye at its standing
// height, which lies inside the bed frame; on the camera object this lowers the eye to
// underBedHeight over the body while the player lies under a bed, so that the view looks out
// from beneath the frame, and gives it back its standing height when they come out. Only the
// camera's local height changes: the body, and every point the rules place it at, stay.

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/scene/registry.h"

namespace game {

class HidingView : public engine::Behaviour {
public:
    float underBedHeight = 0.3f;                   // metres over the body's pivot

    static void fields(engine::Fields<HidingView>& f);

    void start() override;
    void update() override;

private:
    float standing_height_ = 0.0f;                 // the camera's local height at start
};

}  // namespace game
