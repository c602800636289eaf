#pragma once
// Writes pictures as PNG files.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// `rgba` holds width x height pixels of four bytes, the top row first. False when the file
// cannot be written.
bool write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace engine
