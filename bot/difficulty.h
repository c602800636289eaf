#pragma once
// The names of the difficulties, as the command line, the balance report and the player use
// them (apart from the player, so that the command line's parser stands on its own).

#include <string>

namespace bot {

// 1 easy, 2 medium, 3 hard: the button pressed on the difficulty screen.
const char* difficulty_name(int difficulty);
// "easy", "medium", "hard" or 1 to 3; 0 when the word names none.
int difficulty_named(const std::string& word);

}  // namespace bot
