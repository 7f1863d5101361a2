#include "bitmap_text.h"

// The glyph table the toolkit is built from: one table, so a change to the
// font cannot make these tests disagree with the programs.
#include "../../quillwin/src/fonts/font_9x15.cpp"

namespace qw::test {

PixelSet textInk9x15(std::string_view text, int x, int y, int windowHeight) {
    PixelSet ink;
    int pen = x;
    for (unsigned char c : text) {
        const qw::BitmapGlyph* glyph = qw::bitmapGlyph(qw::fontFixed9x15, c);
        if (glyph == nullptr)
            continue;
        int rowBytes = (glyph->width + 7) / 8;
        for (int row = 0; glyph->bits && row < glyph->height; ++row)
            for (int col = 0; col < glyph->width; ++col)
                if (glyph->bits[row * rowBytes + col / 8] & (0x80 >> (col % 8))) {
                    int glX = pen - glyph->xorig + col;
                    int glY = y - glyph->yorig + row;
                    ink.insert({glX, windowHeight - 1 - glY});
                }
        pen += glyph->advance;
    }
    return ink;
}

int lineHeight9x15() { return qw::fontFixed9x15.lineHeight; }

int advance9x15() { return qw::bitmapGlyph(qw::fontFixed9x15, ' ')->advance; }

}  // namespace qw::test
