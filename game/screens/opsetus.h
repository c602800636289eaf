#pragma once
// The tutorial page on the way from the menu to the difficulty choice. Its button goes on and
// sets the day counter to 1; on Android the back key (Escape, held) returns to the menu.

#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace game {

class opsetus : public engine::Behaviour {
public:
    engine::Ref<engine::Button> lahedmangu;  // on to the difficulty choice

    static void fields(engine::Fields<opsetus>& f);

    void start() override;
    void update() override;

    void laheb();
};

}  // namespace game
