#pragma once
// The built-in player of a whole game: it passes the screens as a player does (play on the
// menu, on through the tutorial, the difficulty it was given, the advert offered for a last
// night) and plays every night in the house with a NightPlayer. Around every frame the caller
// runs:
//
//   bot.before_frame(engine);   // decides and pushes this frame's input
//   engine.run_frame(delta);
//   bot.after_frame(engine);    // looks at what the frame did
//
// It acts through the player's input only (the joystick, drags over the look area, taps on
// the buttons on show) and writes no game state.

#include <cstdint>
#include <string>

#include "bot/difficulty.h"
#include "bot/night_player.h"
#include "engine/core/ref.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace bot {

class Bot {
public:
    explicit Bot(int difficulty) : difficulty_(difficulty) {}

    void before_frame(engine::Engine& engine);
    void after_frame(engine::Engine& engine);
    // Lets go of the joystick and of any finger still down, and plays no more this night.
    void let_go(engine::Engine& engine);

    // The difficulty the next game is chosen with.
    void set_difficulty(int difficulty) { difficulty_ = difficulty; }
    int difficulty() const { return difficulty_; }
    const NightPlayer& night() const { return night_; }

private:
    void on_screen(engine::Engine& engine);
    void pass_screen(engine::Engine& engine);

    int difficulty_;
    engine::Ref<engine::Object> marker_;  // an object of the screen seen last: empty once it has gone
    std::string screen_;
    double screen_at_ = 0.0;
    double pressed_at_ = -1e9;
    NightPlayer night_;
    NightPlayer::Memory memory_;
};

}  // namespace bot
