#pragma once
// The soak: the built-in player plays night after night in one engine, as one long session of
// a real player would, game after game with a random difficulty and a new seed each, while
// random taps, touches, presses of whatever button shows, the back key and forced screen
// changes are mixed in. It checks what must hold however long the game runs: every position
// and rotation in the scene finite, no object outliving its screen (after each screen load the
// objects alive are exactly the new screen's), and the memory flat (the peak resident size at
// the last night within 10% of that at night 100).

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/ads/ads.h"

namespace bot {

struct SoakOptions {
    int nights = 50;
    std::uint32_t seed = 1;
    std::string content_dir;  // empty: the source tree's content/
    engine::AdSimulation ads;
    bool chaos = true;  // mix in the random input and screen changes
};

struct SoakResult {
    int nights = 0;
    int games = 0;
    int captures = 0;
    int stalled_nights = 0;   // nights the soak ended by a screen change after the time allowed
    int nonfinite = 0;        // objects found with a position or rotation that is not finite
    int leaked = 0;           // screen loads after which more objects lived than the screen holds
    int screen_loads = 0;
    int taps = 0, touches = 0, presses = 0, keys = 0, forced_screens = 0;
    long peak_rss_kb_at_100 = 0;  // after night 100 (0 with fewer nights)
    long peak_rss_kb_at_end = 0;
    std::string first_problem;  // the first check that failed, with where and when
    bool ok() const;
};

// `progress`, when given, gets a line every 10 nights.
SoakResult run_soak(const SoakOptions& options, std::ostream* progress);
// RESULT workload=soak nights=N ... check=ok|failed
std::string soak_result_line(const SoakResult& result);

}  // namespace bot
