#pragma once
// The longest run the program plays: a simulated year of game time. A command line or a
// scenario that asks for more is refused with exit status 2 before anything runs, so that no
// number from outside can make a run go on for ever.

namespace app {

inline constexpr double max_run_seconds = 365.0 * 24.0 * 60.0 * 60.0;  // 31,536,000 s
inline constexpr int max_fps = 1000;                                     // headless frames a second
inline constexpr int max_nights = 10000;                                 // --nights

}  // namespace app
