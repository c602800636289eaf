#pragma once
// The names of the screens, the one list that every subsystem and the program read.
//
// Six screens are loaded by name by the game's own scripts; the other four are reached from
// outside the chain (the first screen of the program, a menu's settings button, --screen).

#include <array>

namespace game::screen {

inline constexpr const char* avascene = "avascene";                // main menu
inline constexpr const char* opetustseen = "opetustseen";          // tutorial
inline constexpr const char* difficultyscene = "difficultyscene";  // difficulty choice
inline constexpr const char* surnud = "surnud";                    // day screen between nights
inline constexpr const char* mang = "mang";                        // the house, one night
inline constexpr const char* voitnud = "voitnud";                  // victory
inline constexpr const char* studio = "studio";                    // studio splash
inline constexpr const char* intro = "intro";                      // intro, starts the advert SDK
inline constexpr const char* settings = "settings";                // settings, from the menu's button
inline constexpr const char* countdown = "countdown";              // five-second countdown

// Every screen; each is the scene file "<name>.json".
inline constexpr std::array<const char*, 10> all = {avascene, opetustseen, difficultyscene, surnud,   mang,
                                                    voitnud,  studio,      intro,           settings, countdown};

}  // namespace game::screen
