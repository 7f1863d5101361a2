// Bitmap fonts: glyph tables generated from X11 BDF fonts by tools/bdf2table.py
// (tools/gen_fonts.sh regenerates them all).
#pragma once

namespace qw {

struct BitmapGlyph {
    unsigned char width, height;   // bitmap size in pixels
    signed char xorig, yorig;      // glBitmap's origin: the pen position measured from the
                                   // bitmap's lower-left corner (minus the BDF BBX offset)
    unsigned char advance;         // pen advance in pixels
    const unsigned char* bits;     // rows bottom to top, each padded to whole bytes, MSB
                                   // leftmost; null for an empty bitmap
};

struct BitmapFont {
    const char* name;              // the X11 font name, e.g. "-Misc-Fixed-Medium-R-Normal--15-..."
    // Distance between baselines (glutBitmapHeight): the font's ascent plus
    // descent, so that successive lines never overlap.
    int lineHeight;
    int ascent, descent;           // FONT_ASCENT, FONT_DESCENT
    const BitmapGlyph* glyphs[256];  // Latin-1; null where the font has no glyph
};

// The generated tables (quillwin/src/fonts/font_*.cpp).
extern const BitmapFont fontFixed9x15;
extern const BitmapFont fontFixed8x13;
extern const BitmapFont fontTimesRoman10;
extern const BitmapFont fontTimesRoman24;
extern const BitmapFont fontHelvetica10;
extern const BitmapFont fontHelvetica12;
extern const BitmapFont fontHelvetica18;

// The font behind a GLUT_BITMAP_* handle, or null for an unknown handle.
const BitmapFont* bitmapFontFromHandle(const void* handle);

// The glyph for a character code, or null when the code is outside 0-255 or
// the font has no glyph for it.
inline const BitmapGlyph* bitmapGlyph(const BitmapFont& font, int character) {
    return character >= 0 && character < 256 ? font.glyphs[character] : nullptr;
}

// Draws one glyph at the current raster position with glBitmap and moves the
// raster position by its advance, leaving the unpack pixel-store state as found.
// A code without a glyph draws nothing and does not move.
void drawBitmapGlyph(const BitmapFont& font, int character);

// For runs of glyphs: sets the unpack state the tables need (alignment 1, no
// byte swapping, row length and skips 0, no unpack buffer) for its lifetime and
// restores the program's state when it ends, so the state is read once per run
// rather than once per glyph (each read is a round trip on an indirect context).
class GlyphUnpackScope {
public:
    GlyphUnpackScope();
    ~GlyphUnpackScope();
    GlyphUnpackScope(const GlyphUnpackScope&) = delete;
    GlyphUnpackScope& operator=(const GlyphUnpackScope&) = delete;

private:
    int saved_[7];
};

// drawBitmapGlyph for use inside a GlyphUnpackScope.
void drawBitmapGlyphInScope(const BitmapFont& font, int character);

}  // namespace qw
