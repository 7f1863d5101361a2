// Sizes of a pop-up menu level: item rows, the labels as shown and the
// level's place on the screen. A level is never larger than the screen.
#pragma once

#include <string>
#include <vector>

namespace qw {
struct Menu;
struct BitmapFont;
}

namespace qw::menus {

inline constexpr int kBorder = 1;
inline constexpr int kPadX = 10;
inline constexpr int kPadY = 3;
inline constexpr int kArrowWidth = 7;  // the sub-menu mark
inline constexpr int kArrowGap = 12;   // between the widest label and the mark
inline constexpr int kMinWidth = 48;

struct MenuLayout {
    int width = 0, height = 0, itemHeight = 0;
    int rows = 0;                    // the first `rows` items fit on the screen
    std::vector<std::string> texts;  // the shown labels as drawn
};

// The menu's font, or the toolkit's default for a null menu or unknown handle.
const BitmapFont& menuFont(const Menu* menu);
int textWidth(const BitmapFont& font, const std::string& text);
// The label, or as much of it as fits in `room` pixels followed by "...".
std::string fittedLabel(const BitmapFont& font, const std::string& label, int room);

MenuLayout layoutMenu(const Menu* menu, int screenWidth, int screenHeight);

// The shown labels, '\n' between; a newline within a label shows as a blank.
std::string publishedLabels(const MenuLayout& layout);

}  // namespace qw::menus
