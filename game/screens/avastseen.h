#pragma once
// The main menu. While it shows, the day counter is held at 1, and it sets the difficulty to
// "none chosen" when it starts, so every game begins afresh whatever led back here. The play
// button leads to the tutorial only while its label reads "PLAY"; two buttons open the maker's
// pages. The settings button is an engine ScreenButton of the screen, not part of this script.

#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace game {

class avastseen : public engine::Behaviour {
public:
    engine::Ref<engine::Button> mangu;    // play; its first label is the one read
    engine::Ref<engine::Button> insta;    // the maker's photo page
    engine::Ref<engine::Button> youtube;  // the maker's video channel
    engine::Ref<engine::Object> mask;     // overlay shown by the stored "ismaskon"

    static void fields(engine::Fields<avastseen>& f);

    void start() override;
    void update() override;

    void mangus();
    void instagram();
    void yt();

    // Sets the play label after 0.3 s; the menu sets it at once at start and never runs this.
    engine::Routine muudateksti();
};

}  // namespace game
