#pragma once
// Recording a headless run's mix (as --record-audio does) and measuring it: the level of each
// channel over a window of game time.

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "tests/support/temp_file.h"

namespace test {

struct Levels {
    double left = 0.0, right = 0.0;   // RMS, full scale 1
};

// RMS of each channel over [from, to) seconds of a stereo recording.
inline Levels levels(const engine::WavData& w, double from, double to) {
    const auto first = static_cast<std::int64_t>(from * w.rate), last = static_cast<std::int64_t>(to * w.rate);
    Levels l;
    std::int64_t n = 0;
    for (std::int64_t i = first; i < last && i < w.frames(); ++i, ++n) {
        const double a = w.samples[static_cast<std::size_t>(2 * i)] / 32767.0;
        const double b = w.samples[static_cast<std::size_t>(2 * i + 1)] / 32767.0;
        l.left += a * a;
        l.right += b * b;
    }
    if (n) {
        l.left = std::sqrt(l.left / static_cast<double>(n));
        l.right = std::sqrt(l.right / static_cast<double>(n));
    }
    return l;
}

// A WAV file in the test's temporary folder, this process's own.
inline std::string temp_wav(const std::string& name) { return temp_file(name + ".wav"); }

// Starts recording `engine`'s mix into `path`; the file's time 0 is the clock now.
inline void record(engine::Engine& engine, const std::string& path) {
    std::string error;
    ASSERT_TRUE(engine.audio.record_to(path, engine.time.now(), &error)) << error;
}

// Ends the recording and reads it back.
inline engine::WavData finish(engine::Engine& engine, const std::string& path) {
    std::string error;
    EXPECT_TRUE(engine.audio.close_recording(&error)) << error;
    engine::WavData w = engine::read_wav(path);
    EXPECT_TRUE(w.error.empty()) << w.error;
    return w;
}

}  // namespace test
