/*
 * Rewrites one object's local y every frame from a shared flag, falling back on the height that
 * start saved before the first update.
 */
#include "game/player/HidingView.h"

#include "engine/core/object.h"
#include "game/state/shared_state.h"

namespace game {

void HidingView::fields(engine::Fields<HidingView>& f) { f.field("underBedHeight", &HidingView::underBedHeight); }

void HidingView::start() { standing_height_ = object().local_position().y; }

void HidingView::update() {
    const bool under_bed = shared::ontrigger.kasvoodiall != 0;
    // Reading the position back keeps x and z.
    engine::Vec3 eye = object().local_position();
    eye.y = under_bed ? underBedHeight : standing_height_;
    object().set_local_position(eye);
}

}  // namespace game
