/*
 * Runs the window's loop on the real clock until the window closes, the requested game time has
 * passed or the engine reports a fatal error. The time measured at the end of one pass, present
 * included, becomes the frame time of the next.
 */
#include "app/window_run.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "app/frame_stats.h"
#include "engine/core/engine.h"
#include "engine/platform/display.h"
#include "engine/ui/pause_layer.h"

namespace app {

double capped_frame_time(double elapsed_seconds, double cap) { return std::clamp(elapsed_seconds, 0.0, cap); }

int run_window(engine::Engine& engine, engine::Display& display, const WindowRunOptions& options) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    double elapsed = 1.0 / 60.0;  // the first frame's time, before there is a last frame
    while (true) {
        if (display.poll(engine).quit) return 0;
        // Paused, no frame of the game runs; the panel is still drawn, at a calm pace.
        if (options.before_frame && !display.pause().is_paused()) options.before_frame(engine);
        if (!display.pause().run_frame(engine, capped_frame_time(elapsed)))
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        else if (options.after_frame)
            options.after_frame(engine);
        // Checked before drawing, so nothing is drawn or presented after a fatal error.
        if (!engine.fatal_error().empty()) {
            std::cerr << "nighthouse: " << engine.fatal_error() << "\n";
            return 2;
        }
        display.draw(engine);
        display.present();
        const auto now = clock::now();
        elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        if (options.stats) {
            const engine::DisplayStats s = display.stats();
            // The stats get the uncapped time in milliseconds, so a stall shows at its full
            // length.
            options.stats->add(elapsed * 1000.0, s.draw_calls, s.triangles);
        }
        // The 1e-9 absorbs rounding: sixty steps of 1/60 may add up to just under 1.
        if (options.seconds && engine.time.now() >= *options.seconds - 1e-9) return 0;
    }
}

}  // namespace app
