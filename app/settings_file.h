#pragma once
// content/settings.json: the settings that ship with the content, read once at start-up.
//
//   {
//     "ads": {"interstitial_unit": "...", "rewarded_unit": "...", "rewarded_offer": "...",
//             "test_interstitial_unit": "...",
//             "fill": true, "load_delay": 1.0, "show_length": 5.0, "failure_text": "No fill"},
//     "links": {"photos": "https://...", "videos": "https://...", "store": "https://..."}
//   }
//
// Comments are allowed. A key left out keeps its default; an unknown key or a value of the
// wrong kind refuses the whole file with its name and the field, so a typo in a shipped file
// cannot pass unnoticed.

#include <string>

#include "engine/ads/ads.h"
#include "game/screens/game_settings.h"

namespace app {

struct ContentSettings {
    engine::AdSimulation ads;  // how the built-in advert provider behaves
    game::GameSettings game;   // advert unit ids and outbound links
};

struct LoadedSettings {
    ContentSettings settings;
    std::string error;  // "settings: FILE: FIELD: what is wrong"; empty when good
    bool ok() const { return error.empty(); }
};

// `file` names the text in messages.
LoadedSettings parse_settings(const std::string& text, const std::string& file);
LoadedSettings load_settings_file(const std::string& path);

}  // namespace app
