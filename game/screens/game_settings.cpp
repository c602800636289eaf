/*
 * Keeps one settings object, built with its defaults on first use, which callers read by const
 * reference and set_game_settings replaces as a whole.
 */
#include "game/screens/game_settings.h"

#include <utility>

namespace game {

namespace {
GameSettings& settings_in_force() {
    static GameSettings s;
    return s;
}
}  // namespace

const GameSettings& game_settings() { return settings_in_force(); }

void set_game_settings(GameSettings settings) { settings_in_force() = std::move(settings); }

}  // namespace game
