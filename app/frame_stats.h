#pragma once
// Figures of a run for --stats: frames, frame time median and 99th percentile, and the
// drawing done per frame.

#include <cstdint>
#include <string>
#include <vector>

namespace app {

class FrameStats {
public:
    FrameStats() { frame_ms_.reserve(1 << 14); }
    void add(double frame_ms, int draw_calls, int triangles);
    // "stats: 600 frames, frame time median 16.67 ms, p99 17.02 ms, 12.0 draw calls and
    // 3456 triangles per frame"
    std::string report() const;

private:
    std::vector<double> frame_ms_;
    std::int64_t draw_calls_ = 0;
    std::int64_t triangles_ = 0;
};

}  // namespace app
