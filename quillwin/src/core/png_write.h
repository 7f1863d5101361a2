// Writes pictures as PNG files, for every backend's screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qw {

// Writes width x height RGBA pixels (rows top to bottom, 4 bytes a pixel)
// to path. The picture goes to a new file beside path first and is renamed
// over it when complete, so path is never half written and a link already
// at path is replaced, not followed. False with a readable reason.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace qw
