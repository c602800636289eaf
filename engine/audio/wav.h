#pragma once
// 16-bit PCM WAV files: written as a stream (the recorder appends block by block and fixes the
// sizes in the header when it closes), and read back whole (tests, tools).

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace engine {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False when the file cannot be created.
    bool open(const std::string& path, int rate, int channels);
    bool is_open() const { return out_.is_open(); }
    // Interleaved samples, -1..1 (clamped), rounded to 16 bits.
    void write(std::span<const float> samples);
    // Writes the sizes into the header; false when any write failed.
    bool close();
    std::int64_t frames_written() const { return frames_; }

private:
    std::ofstream out_;
    int rate_ = 0;
    int channels_ = 1;
    std::int64_t frames_ = 0;
    bool failed_ = false;
    std::vector<std::int16_t> buffer_;
};

struct WavData {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;              // interleaved
    std::string error;                              // empty when the file was read
    std::int64_t frames() const { return channels ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
};

WavData read_wav(const std::string& path);

// Writes mono samples as a whole file; false when it cannot be written.
bool write_wav(const std::string& path, int rate, std::span<const float> mono);

}  // namespace engine
