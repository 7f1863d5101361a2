#pragma once
// Where the toolkit's 9 x 15 bitmap font puts ink for a line of text, worked
// out from the font's own glyph table, so tests can check on-screen text
// pixel for pixel: the words, their spacing and their placement.

#include <set>
#include <string_view>
#include <utility>

namespace qw::test {

// (x, y) pixels in image coordinates (origin top-left).
using PixelSet = std::set<std::pair<int, int>>;

// The pixels set when `text` is drawn glyph by glyph (advancing the pen)
// from the raster position (x, y) in GL window coordinates (origin
// bottom-left) of a window `windowHeight` pixels high.
PixelSet textInk9x15(std::string_view text, int x, int y, int windowHeight);

int lineHeight9x15();  // glutBitmapHeight
int advance9x15();     // every glyph's advance (fixed width)

}  // namespace qw::test
