#pragma once
// Layers of the program drawn over every screen: the caption bar, the advert panel and the
// pause panel. They belong to no scene and no script sees them; the window's canvas pass draws
// them last, over the screen's own canvas. Headless they are plain state that tests read.

#include <string>

namespace engine {

struct OverlayPanel {
    bool shown = false;
    std::string title;                 // one line, large ("Advert", "Paused")
    std::string body;                  // a line or two under it; may be empty
};

struct Overlay {
    std::string caption;               // the caption bar's line while a cue plays; empty: none
    OverlayPanel advert;               // covers the screen while an advert shows
    OverlayPanel pause;                // covers the screen while the game is paused
};

}  // namespace engine
