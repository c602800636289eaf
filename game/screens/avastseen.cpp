/*
 * Prepares the main menu and wires its buttons to screen changes and outbound links. start applies
 * the stored volume and mask and resets the shared difficulty, and update keeps writing the shared
 * day counter. The play button's label doubles as its condition: start writes the text that mangus
 * later compares.
 */
#include "game/screens/avastseen.h"

#include "engine/core/engine.h"
#include "game/screens/game_settings.h"
#include "game/screens/screen_names.h"
#include "game/state/shared_state.h"

namespace game {

namespace {

constexpr const char* play_label = "PLAY";

// Returns null when the button reference is empty, so callers need just one check before using the
// label.
engine::Text* label_of(const engine::Ref<engine::Button>& button) {
    engine::Button* b = button.get();
    return b ? b->label() : nullptr;
}

}  // namespace

void avastseen::fields(engine::Fields<avastseen>& f) {
    f.field("mangu", &avastseen::mangu)
        .field("insta", &avastseen::insta)
        .field("youtube", &avastseen::youtube)
        .field("mask", &avastseen::mask);
}

void avastseen::start() {
    apply_stored_volume();
    // 0 stands for no choice yet; the difficulty screen writes 1, 2 or 3.
    shared::hardscene.midavajutab = 0;
    if (engine::Button* b = insta.get()) b->on_click.add_listener(this, &avastseen::instagram);
    if (engine::Button* b = youtube.get()) b->on_click.add_listener(this, &avastseen::yt);
    apply_mask(mask);
    if (engine::Button* b = mangu.get()) b->on_click.add_listener(this, &avastseen::mangus);
    if (engine::Text* label = label_of(mangu)) label->text = play_label;
}

void avastseen::update() { shared::ontrigger.mitmespaev = 1; }

void avastseen::mangus() {
    const engine::Text* label = label_of(mangu);
    // With no label, or any text other than play_label, the click does nothing.
    if (label && label->text == play_label) engine::load_screen(screen::opetustseen);
}

void avastseen::instagram() { engine::links().open(game_settings().link_photos); }

void avastseen::yt() { engine::links().open(game_settings().link_videos); }

engine::Routine avastseen::muudateksti() {
    co_await engine::seconds(0.3);
    if (engine::Text* label = label_of(mangu)) label->text = play_label;
}

}  // namespace game
