// Font handles and glyph drawing with glBitmap.
#define GL_GLEXT_PROTOTYPES 1
#include "bitmap_font.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <quillwin/quillwin.h>

namespace qw {

const BitmapFont* bitmapFontFromHandle(const void* handle) {
    if (handle == GLUT_BITMAP_9_BY_15) return &fontFixed9x15;
    if (handle == GLUT_BITMAP_8_BY_13) return &fontFixed8x13;
    if (handle == GLUT_BITMAP_TIMES_ROMAN_10) return &fontTimesRoman10;
    if (handle == GLUT_BITMAP_TIMES_ROMAN_24) return &fontTimesRoman24;
    if (handle == GLUT_BITMAP_HELVETICA_10) return &fontHelvetica10;
    if (handle == GLUT_BITMAP_HELVETICA_12) return &fontHelvetica12;
    if (handle == GLUT_BITMAP_HELVETICA_18) return &fontHelvetica18;
    return nullptr;
}

namespace {

// The unpack parameters glBitmap honours, with the values the tables need.
constexpr struct {
    GLenum name;
    GLint value;
} kUnpack[] = {
    {GL_UNPACK_SWAP_BYTES, GL_FALSE}, {GL_UNPACK_LSB_FIRST, GL_FALSE},
    {GL_UNPACK_ROW_LENGTH, 0},        {GL_UNPACK_SKIP_ROWS, 0},
    {GL_UNPACK_SKIP_PIXELS, 0},       {GL_UNPACK_ALIGNMENT, 1},
};
static_assert(sizeof kUnpack / sizeof kUnpack[0] == 6);

}  // namespace

// Saved and restored by hand rather than with glPushClientAttrib so that the
// unpack buffer binding is covered too: with a buffer bound, glBitmap would
// take our pointer as an offset into it.
GlyphUnpackScope::GlyphUnpackScope() {
    for (int i = 0; i < 6; ++i) {
        saved_[i] = kUnpack[i].value;
        glGetIntegerv(kUnpack[i].name, &saved_[i]);
        if (saved_[i] != kUnpack[i].value) glPixelStorei(kUnpack[i].name, kUnpack[i].value);
    }
    saved_[6] = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &saved_[6]);
    if (saved_[6] != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

GlyphUnpackScope::~GlyphUnpackScope() {
    for (int i = 0; i < 6; ++i)
        if (saved_[i] != kUnpack[i].value) glPixelStorei(kUnpack[i].name, saved_[i]);
    if (saved_[6] != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(saved_[6]));
}

void drawBitmapGlyphInScope(const BitmapFont& font, int character) {
    const BitmapGlyph* g = bitmapGlyph(font, character);
    if (!g) return;
    glBitmap(g->width, g->height, g->xorig, g->yorig, g->advance, 0, g->bits);
}

void drawBitmapGlyph(const BitmapFont& font, int character) {
    if (!bitmapGlyph(font, character)) return;  // no state to touch
    GlyphUnpackScope scope;
    drawBitmapGlyphInScope(font, character);
}

}  // namespace qw
