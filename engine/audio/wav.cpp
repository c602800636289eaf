/*
 * Writes and reads 16-bit PCM WAV files. WavWriter goes through open, any number of writes and
 * close: open puts down a header with a zero data size, write converts and appends samples while
 * counting frames, and close goes back to fill in the real sizes. read_wav loads the whole file
 * and walks its chunks, reporting failure through the error string rather than by throwing.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Lowest byte first, whatever the machine's own order: 44100 (0xAC44) is stored as 44 AC 00 00.
void put32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(char* p, std::uint16_t v) {
    p[0] = static_cast<char>(v & 0xff);
    p[1] = static_cast<char>(v >> 8);
}
std::uint32_t get32(const unsigned char* p) {
    // The top byte is widened to unsigned first, because shifting a value of 128 or more by 24
    // would overflow an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr int header_size = 44;

void header(char* h, int rate, int channels, std::uint32_t data_bytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of tag and size, hence 44 - 8 = 36 plus the data.
    put32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);                                           // PCM
    put16(h + 22, static_cast<std::uint16_t>(channels));
    put32(h + 24, static_cast<std::uint32_t>(rate));
    put32(h + 28, static_cast<std::uint32_t>(rate * channels * 2));
    put16(h + 32, static_cast<std::uint16_t>(channels * 2));
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

}  // namespace

bool WavWriter::open(const std::string& path, int rate, int channels) {
    // Finishes a file that is still open, so that its header gets its sizes before the writer is
    // reused.
    close();
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) return false;
    rate_ = rate;
    channels_ = channels;
    frames_ = 0;
    failed_ = false;
    char h[header_size];
    header(h, rate, channels, 0);
    out_.write(h, header_size);
    return static_cast<bool>(out_);
}

void WavWriter::write(std::span<const float> samples) {
    if (!out_.is_open()) return;
    buffer_.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        buffer_[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    // WAV is little-endian, as are the machines the game runs on.
    out_.write(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::streamsize>(buffer_.size() * 2));
    if (!out_) failed_ = true;
    // Pass whole frames: the division drops a remainder from the count, and the header's data size
    // is computed from that count.
    frames_ += static_cast<std::int64_t>(samples.size()) / channels_;
}

bool WavWriter::close() {
    // Closing again repeats the last result, so the destructor may follow an explicit close.
    if (!out_.is_open()) return !failed_;
    char h[header_size];
    header(h, rate_, channels_, static_cast<std::uint32_t>(frames_ * channels_ * 2));
    out_.seekp(0);
    out_.write(h, header_size);
    out_.close();
    // Checked after closing, since closing flushes buffered data and may be the first step to
    // fail.
    if (out_.fail()) failed_ = true;
    return !failed_;
}

WavData read_wav(const std::string& path) {
    WavData w;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        w.error = "cannot read \"" + path + "\"";
        return w;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        w.error = "\"" + path + "\" is not a WAV file";
        return w;
    }
    bool format_seen = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = get32(&bytes[at + 4]);
        const unsigned char* body = &bytes[at + 8];
        // A chunk may claim more bytes than the file holds, as in a truncated file; only those
        // present are used.
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && available >= 16) {
            if (get16(body) != 1 || get16(body + 14) != 16) {
                w.error = "\"" + path + "\" is not 16-bit PCM";
                return w;
            }
            w.channels = get16(body + 2);
            w.rate = static_cast<int>(get32(body + 4));
            format_seen = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && format_seen) {
            w.samples.resize(available / 2);
            for (std::size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = static_cast<std::int16_t>(get16(body + 2 * i));
            return w;
        }
        // Chunks are padded to an even length: a 5-byte body moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    w.error = "\"" + path + "\" has no audio data";
    return w;
}

bool write_wav(const std::string& path, int rate, std::span<const float> mono) {
    WavWriter writer;
    if (!writer.open(path, rate, 1)) return false;
    writer.write(mono);
    return writer.close();
}

}  // namespace engine
