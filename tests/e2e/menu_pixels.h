#pragma once
// The toolkit's pop-up menu levels as they show in a picture of the screen,
// for a backend that has no window of their own to look up: a box in the
// menus' frame colour around rows of labels in the menu font. The colours,
// sizes and glyphs are the toolkit's own, so the two cannot drift apart.

#include <string_view>
#include <vector>

#include "image.h"

namespace qw::test {

// The menu boxes (frame included) in screen coordinates, left to right.
std::vector<Rect> menuBoxes(const Image& screen);

// Whether the box's rows show exactly `labels` ('\n' between), one a row,
// highlighted or not, in any of the toolkit's bitmap fonts.
bool boxShowsLabels(const Image& screen, Rect box, std::string_view labels);

}  // namespace qw::test
