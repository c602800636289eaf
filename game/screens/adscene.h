#pragma once
// The countdown screen: counts 5, 4, 3, 2, 1 a second each with a button to another game's
// store page, then opens the tutorial. Each one-second step starts the next one, so exactly one
// step runs at a time.

#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace game {

class adscene : public engine::Behaviour {
public:
    int mitusekunditjargi = 5;                   // seconds left, 5 down to 0
    engine::Ref<engine::Text> mitusekundit;      // shows the seconds left
    bool justvahetus = false;                    // a one-second step is running
    engine::Ref<engine::Button> downloadentist;  // the other game's store page

    static void fields(engine::Fields<adscene>& f);

    void start() override;
    void update() override;

    void sailabi();
    void downloader();

private:
    engine::Routine uksekund();
};

}  // namespace game
