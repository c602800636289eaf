/*
 * Maps difficulty numbers 1 to 3 to their names and back; parsing tries each name and digit, so
 * "2" and "medium" match.
 */
#include "bot/difficulty.h"

namespace bot {

const char* difficulty_name(int difficulty) {
    switch (difficulty) {
        case 1:
            return "easy";
        case 2:
            return "medium";
        case 3:
            return "hard";
    }
    return "?";
}

int difficulty_named(const std::string& word) {
    for (int d = 1; d <= 3; ++d)
        if (word == difficulty_name(d) || word == std::to_string(d)) return d;
    return 0;
}

}  // namespace bot
