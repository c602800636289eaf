#pragma once
// The game's settings that come with the content: advert unit ids and outbound links
// (content/settings.json). The defaults are the values shipped in that file, so a run that
// never loads it still behaves the same.

#include <string>

namespace game {

struct GameSettings {
    std::string interstitial_unit = "sim-interstitial-day";        // the day screen's interstitial
    std::string rewarded_unit = "sim-rewarded-day";                // the day screen's rewarded video
    std::string rewarded_offer = "Watch to the end for one more night";  // on the advert's panel
    std::string test_interstitial_unit = "sim-test-interstitial";  // the SDK's test unit, victory screen
    std::string link_photos = "https://example.org/nighthouse/photos";
    std::string link_videos = "https://example.org/nighthouse/videos";
    std::string link_store = "https://example.org/store/nightshift";
};

// The settings in force; scripts read them at the moment they need them.
const GameSettings& game_settings();
void set_game_settings(GameSettings settings);

}  // namespace game
