/*
 * Gathers the time and drawing counts of each frame and sums them up in one line. The times are
 * kept singly, because a percentile needs them sorted; the counts need only totals.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

void FrameStats::add(double frame_ms, int draw_calls, int triangles) {
    frame_ms_.push_back(frame_ms);
    draw_calls_ += draw_calls;
    triangles_ += triangles;
}

std::string FrameStats::report() const {
    const auto n = static_cast<std::int64_t>(frame_ms_.size());
    // Keeps the divisions and the index below from meeting an empty list.
    if (n == 0) return "stats: 0 frames";
    std::vector<double> sorted = frame_ms_;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        // Nearest rank: of 5 frames, the median is ceil(2.5) - 1 = index 2, and p99 is ceil(4.95)
        // - 1 = index 4, the slowest.
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(n))) - 1;
        return sorted[std::min(i, sorted.size() - 1)];
    };
    char line[256];
    std::snprintf(line, sizeof line,
                  "stats: %lld frames, frame time median %.2f ms, p99 %.2f ms, %.1f draw calls and %.0f triangles "
                  "per frame",
                  static_cast<long long>(n), at(0.5), at(0.99), static_cast<double>(draw_calls_) / static_cast<double>(n),
                  static_cast<double>(triangles_) / static_cast<double>(n));
    return line;
}

}  // namespace app
