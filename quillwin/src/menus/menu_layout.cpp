/*
 * Works out the text and size of a menu before anything is drawn. layoutMenu() takes the font from
 * menuFont(), decides how many rows fit the screen height, has fittedLabel() cut each label to the
 * width available, and sizes the box around the widest result. publishedLabels() then joins those
 * fitted texts into one string, a line per row.
 */
#include "menu_layout.h"

#include <algorithm>

#include "core/menu_model.h"
#include "fonts/bitmap_font.h"

namespace qw::menus {

// A null menu, an unset font and a handle that matches no bitmap font all end in the same default.
const BitmapFont& menuFont(const Menu* m) {
    if (m && m->font)
        if (const BitmapFont* f = bitmapFontFromHandle(m->font))
            return *f;
    return fontHelvetica18;
}

int textWidth(const BitmapFont& font, const std::string& text) {
    int w = 0;
    for (unsigned char c : text)
        if (const BitmapGlyph* g = bitmapGlyph(font, c))
            w += g->advance;
    return w;
}

std::string fittedLabel(const BitmapFont& font, const std::string& label, int room) {
    if (textWidth(font, label) <= room)
        return label;
    static const std::string kEllipsis = "...";
    // With room 50 and an ellipsis 12 wide, 38 remain: three characters of advance 10 fit, and the
    // fourth does not.
    int left = room - textWidth(font, kEllipsis);
    size_t kept = 0;
    for (unsigned char c : label) {
        const BitmapGlyph* g = bitmapGlyph(font, c);
        int advance = g ? g->advance : 0;
        if (advance > left)
            break;
        left -= advance;
        ++kept;
    }
    return label.substr(0, kept) + kEllipsis;
}

MenuLayout layoutMenu(const Menu* m, int sw, int sh) {
    const BitmapFont& font = menuFont(m);
    MenuLayout l;
    l.itemHeight = font.lineHeight + 2 * kPadY;
    size_t count = m ? m->items.size() : 0;
    // The row count never drops below one for a menu with items, even on a screen shorter than a
    // single row.
    l.rows = int(std::min<size_t>(count, size_t(std::max(1, (sh - 2 * kBorder) / l.itemHeight))));
    bool anySub = false;
    for (int i = 0; i < l.rows; ++i)
        anySub = anySub || m->items[size_t(i)].isSubMenu();
    int mark = anySub ? kArrowGap + kArrowWidth : 0;
    int room = sw - 2 * kBorder - 2 * kPadX - mark;
    int widest = 0;
    for (int i = 0; i < l.rows; ++i) {
        l.texts.push_back(fittedLabel(font, m->items[size_t(i)].label, room));
        widest = std::max(widest, textWidth(font, l.texts.back()));
    }
    l.width = std::max(2 * kBorder + 2 * kPadX + widest + mark, kMinWidth);
    // An empty menu still shows as a small box, so the press visibly did something.
    l.height = 2 * kBorder + std::max(l.rows, 1) * l.itemHeight;
    return l;
}

std::string publishedLabels(const MenuLayout& l) {
    std::string text;
    for (size_t i = 0; i < l.texts.size(); ++i) {
        if (i)
            text += '\n';
        // One line per item, whatever bytes the label holds.
        for (char c : l.texts[i])
            text += c == '\n' ? ' ' : c;
    }
    return text;
}

}  // namespace qw::menus
