// The program's window icon: an exported data object GLUT_ICON of 32-bit
// words, width, height, then width x height ARGB pixels, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qw {

struct ProgramIcon {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // width * height ARGB words, top row first
};

// Checks `count` words of icon data; fills icon, or says why not.
bool readIcon(const uint32_t* words, size_t count, ProgramIcon& icon, std::string& why);

// The program's icon, looked up once; null when it has none (no message) or
// its data is unusable (one warning).
const ProgramIcon* programIcon();

}  // namespace qw
