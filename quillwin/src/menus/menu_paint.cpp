// Pixel for pixel what GL draws for the same picture: rectangles cover the
// pixels whose centres they hold, glyphs land as glBitmap puts them, and the
// sub-menu mark follows GL's rule for pixels on a triangle's edge.
#include "menu_paint.h"

#include <algorithm>
#include <cstdlib>

#include "core/menu_model.h"
#include "fonts/bitmap_font.h"

namespace qw::menus {

namespace {

class Canvas {
public:
    Canvas(MenuImage& image) : image_(image) {}

    void pixel(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height)
            return;
        uint8_t* p = &image_.rgba[(size_t(y) * size_t(image_.width) + size_t(x)) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }

    void fill(int x, int y, int w, int h, Rgb c) {
        int x0 = std::max(x, 0), y0 = std::max(y, 0);
        int x1 = std::min(x + w, image_.width), y1 = std::min(y + h, image_.height);
        for (int row = y0; row < y1; ++row)
            for (int col = x0; col < x1; ++col)
                pixel(col, row, c);
    }

    // The glyph's pen position is (penX, baseline); its bitmap rows run
    // bottom to top, its origin offset from the pen.
    void glyph(const BitmapGlyph& g, int penX, int baseline, Rgb c) {
        if (!g.bits)
            return;
        int stride = (g.width + 7) / 8;
        int left = penX - g.xorig;
        for (int j = 0; j < g.height; ++j) {
            int row = baseline + g.yorig - 1 - j;
            const unsigned char* bits = g.bits + size_t(j) * size_t(stride);
            for (int i = 0; i < g.width; ++i)
                if (bits[i / 8] & (0x80 >> (i % 8)))
                    pixel(left + i, row, c);
        }
    }

    // A right-pointing triangle with its tip at (right, mid) and a vertical
    // back edge `size` to the left, reaching `size` above and below the tip.
    // Pixels exactly on the slanted edges are outside, as GL has it.
    void arrow(int right, int mid, int size, Rgb c) {
        for (int col = right - size; col < right; ++col)
            for (int row = mid - size; row < mid + size; ++row) {
                // Twice the pixel centre's offsets, to stay in integers.
                int dx = 2 * right - (2 * col + 1);
                int dy = std::abs(2 * row + 1 - 2 * mid);
                if (dy < dx)
                    pixel(col, row, c);
            }
    }

private:
    MenuImage& image_;
};

}  // namespace

MenuImage paintMenu(const Menu& m, const MenuLayout& l, int w, int h, int highlight, int openItem) {
    MenuImage image;
    image.width = std::max(w, 0);
    image.height = std::max(h, 0);
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    Canvas canvas(image);
    canvas.fill(0, 0, w, h, kFrame);
    canvas.fill(kBorder, kBorder, w - 2 * kBorder, h - 2 * kBorder, kBackground);

    const BitmapFont& font = menuFont(&m);
    for (size_t i = 0; i < size_t(l.rows) && i < m.items.size() && i < l.texts.size(); ++i) {
        const MenuItem& item = m.items[i];
        int top = kBorder + int(i) * l.itemHeight;
        bool lit = int(i) == highlight || int(i) == openItem;
        bool dead = item.isSubMenu() && !menuModel().find(item.submenu);
        if (lit && !dead)
            canvas.fill(kBorder, top, w - 2 * kBorder, l.itemHeight, kHighlight);
        Rgb ink = dead ? kDeadText : lit ? kHighlightText : kText;
        int pen = kBorder + kPadX, baseline = top + kPadY + font.ascent;
        for (unsigned char c : l.texts[i])
            if (const BitmapGlyph* g = bitmapGlyph(font, c)) {
                canvas.glyph(*g, pen, baseline, ink);
                pen += g->advance;
            }
        if (item.isSubMenu())
            canvas.arrow(w - kBorder - kPadX / 2 - 2, top + l.itemHeight / 2, kArrowWidth, ink);
    }
    return image;
}

}  // namespace qw::menus
