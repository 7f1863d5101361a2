#include "menu_pixels.h"

#include <algorithm>
#include <string>

#include "fonts/bitmap_font.h"
#include "menus/menu_layout.h"
#include "menus/menu_paint.h"

namespace qw::test {

namespace {

Rgb colour(qw::menus::Rgb c) { return Rgb{c.r, c.g, c.b}; }

const Rgb kFrame = colour(qw::menus::kFrame);
const Rgb kBackground = colour(qw::menus::kBackground);
const Rgb kHighlight = colour(qw::menus::kHighlight);

bool inside(const Image& img, int x, int y) { return x >= 0 && y >= 0 && x < img.width() && y < img.height(); }
bool is(const Image& img, int x, int y, Rgb c) { return inside(img, x, y) && img.at(x, y) == c; }
bool rowPaper(Rgb c) { return c == kBackground || c == kHighlight; }

}  // namespace

std::vector<Rect> menuBoxes(const Image& screen) {
    std::vector<Rect> boxes;
    for (int y = 0; y + 1 < screen.height(); ++y)
        for (int x = 0; x + 1 < screen.width(); ++x) {
            // A top-left corner: frame to the right and below, a row inside,
            // and no frame just outside (a sub-menu's left edge may lie on
            // its menu's right edge).
            if (!is(screen, x, y, kFrame) || !is(screen, x + 1, y, kFrame) || !is(screen, x, y + 1, kFrame) ||
                !rowPaper(screen.at(x + 1, y + 1)) || is(screen, x + 1, y - 1, kFrame) ||
                is(screen, x - 1, y + 1, kFrame))
                continue;
            // To the right edge (frame below it) and the bottom edge (frame
            // beside it): another level may continue the top edge.
            int w = 1, h = 1;
            while (is(screen, x + w, y, kFrame) && !is(screen, x + w, y + 1, kFrame)) ++w;
            while (is(screen, x, y + h, kFrame) && !is(screen, x + 1, y + h, kFrame)) ++h;
            if (!is(screen, x + w, y + 1, kFrame) || !is(screen, x + 1, y + h, kFrame)) continue;
            ++w, ++h;
            boxes.push_back(Rect{x, y, w, h});
        }
    std::stable_sort(boxes.begin(), boxes.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
    return boxes;
}

// The labels in one font.
static bool boxShowsLabelsIn(const qw::BitmapFont& font, const Image& screen, Rect box, std::string_view labels) {
    using namespace qw::menus;
    const int itemHeight = font.lineHeight + 2 * kPadY;
    const int rows = int(std::count(labels.begin(), labels.end(), '\n')) + 1;
    if (box.height != 2 * kBorder + rows * itemHeight) return false;
    // Up to the sub-menu marks, which stand at the right end of their rows.
    const int textRight = box.x + box.width - kBorder - kPadX / 2 - 2 - kArrowWidth;
    size_t start = 0;
    for (int row = 0; row < rows; ++row) {
        size_t end = labels.find('\n', start);
        std::string_view label = labels.substr(start, end == std::string_view::npos ? end : end - start);
        start = end + 1;
        const int top = box.y + kBorder + row * itemHeight;
        const Rgb paper = screen.at(box.x + kBorder, top);
        if (!rowPaper(paper)) return false;
        // The glyphs' pixels as the menus draw them, then the row's ink.
        std::vector<std::pair<int, int>> want;
        int pen = box.x + kBorder + kPadX;
        const int baseline = top + kPadY + font.ascent;
        for (unsigned char c : label) {
            const qw::BitmapGlyph* g = qw::bitmapGlyph(font, c);
            if (!g) continue;
            const int stride = (g->width + 7) / 8;
            for (int j = 0; g->bits && j < g->height; ++j)
                for (int i = 0; i < g->width; ++i)
                    if (g->bits[j * stride + i / 8] & (0x80 >> (i % 8)))
                        want.push_back({pen - g->xorig + i, baseline + g->yorig - 1 - j});
            pen += g->advance;
        }
        std::erase_if(want, [&](const std::pair<int, int>& p) { return p.first < box.x + kBorder || p.first >= textRight; });
        std::sort(want.begin(), want.end());
        want.erase(std::unique(want.begin(), want.end()), want.end());
        std::vector<std::pair<int, int>> got;  // in the same order
        for (int x = box.x + kBorder; x < textRight; ++x)
            for (int y = top; y < top + itemHeight; ++y)
                if (inside(screen, x, y) && screen.at(x, y) != paper) got.push_back({x, y});
        if (got != want) return false;
    }
    return true;
}

bool boxShowsLabels(const Image& screen, Rect box, std::string_view labels) {
    // Every font a program may give its menus.
    for (const qw::BitmapFont* font : {&qw::fontHelvetica18, &qw::fontHelvetica12, &qw::fontHelvetica10,
                                       &qw::fontFixed9x15, &qw::fontFixed8x13, &qw::fontTimesRoman10,
                                       &qw::fontTimesRoman24})
        if (boxShowsLabelsIn(*font, screen, box, labels))
            return true;
    return false;
}

}  // namespace qw::test
