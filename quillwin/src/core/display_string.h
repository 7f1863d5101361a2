// glutInitDisplayString: "rgb double depth>=16 samples stencil~2 ..." into a
// pixel-format request.
#pragma once

#include <string>
#include <vector>

#include "backend.h"

namespace qw {

// Parses the criteria; unknown words and bad comparisons are appended to
// warnings and otherwise ignored. Returns the request with its mode bits.
PixelFormatRequest parseDisplayString(const std::string& text, std::vector<std::string>& warnings);

// The request implied by plain glutInitDisplayMode bits.
PixelFormatRequest formatFromMode(unsigned mode);

}  // namespace qw
