#pragma once
// The full-screen panel over a shown advert: the title "Advert" and a countdown of the advert's
// length (the rewarded advert also says what watching it gives). The engine's frame keeps it
// up to date and lets no press through to the screen beneath it while it shows.

namespace engine {

class AdProvider;
struct OverlayPanel;

// Shows `panel` for the advert that covers the screen now, or hides it when none does.
void update_advert_panel(const AdProvider& ads, OverlayPanel& panel);

}  // namespace engine
