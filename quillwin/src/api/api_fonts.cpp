// Bitmap font calls. They need a current GL context but no toolkit state, so
// they work on any context the program has made current.
#include <quillwin/quillwin.h>

#include <algorithm>

#include "core/index_emulation.h"
#include "core/report.h"
#include "fonts/bitmap_font.h"

namespace {

const qw::BitmapFont* fontOrWarn(void* font, const char* caller) {
    const qw::BitmapFont* f = qw::bitmapFontFromHandle(font);
    if (!f) qw::warning("%s: unknown font %p", caller, font);
    return f;
}

int advanceOf(const qw::BitmapFont& font, int character) {
    const qw::BitmapGlyph* g = qw::bitmapGlyph(font, character);
    return g ? g->advance : 0;
}

}  // namespace

extern "C" {

QW_API void glutBitmapCharacter(void* font, int character) {
    if (const qw::BitmapFont* f = fontOrWarn(font, "glutBitmapCharacter")) {
        qw::RasterScope raster(qw::RasterSource::RasterIndex);
        qw::drawBitmapGlyph(*f, character);
    }
}

QW_API int glutBitmapWidth(void* font, int character) {
    const qw::BitmapFont* f = fontOrWarn(font, "glutBitmapWidth");
    return f ? advanceOf(*f, character) : 0;
}

// The width of the widest line: a newline starts a new one, as in glutBitmapString.
QW_API int glutBitmapLength(void* font, const unsigned char* string) {
    const qw::BitmapFont* f = fontOrWarn(font, "glutBitmapLength");
    if (!f) return 0;
    if (!string) {
        qw::warning("glutBitmapLength: null string");
        return 0;
    }
    int longest = 0, line = 0;
    for (const unsigned char* p = string; *p; ++p) {
        if (*p == '\n') {
            longest = std::max(longest, line);
            line = 0;
        } else {
            line += advanceOf(*f, *p);
        }
    }
    return std::max(longest, line);
}

QW_API int glutBitmapHeight(void* font) {
    const qw::BitmapFont* f = fontOrWarn(font, "glutBitmapHeight");
    return f ? f->lineHeight : 0;
}

QW_API void glutBitmapString(void* font, const unsigned char* string) {
    const qw::BitmapFont* f = fontOrWarn(font, "glutBitmapString");
    if (!f) return;
    if (!string) {
        qw::warning("glutBitmapString: null string");
        return;
    }
    if (!*string) return;
    // A newline moves the raster position relative to where it is, with a
    // zero-size glBitmap, back to the x where the string began. Moves made by
    // glBitmap are in window coordinates, so this holds whatever the matrices
    // were when the program set the position; a glRasterPos would instead need
    // the window position mapped back through them.
    GLfloat start[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, start);
    qw::GlyphUnpackScope scope;
    qw::RasterScope raster(qw::RasterSource::RasterIndex);
    for (const unsigned char* p = string; *p; ++p) {
        if (*p == '\n') {
            GLfloat now[4] = {0, 0, 0, 0};
            glGetFloatv(GL_CURRENT_RASTER_POSITION, now);
            glBitmap(0, 0, 0, 0, start[0] - now[0], static_cast<GLfloat>(-f->lineHeight), nullptr);
        } else {
            qw::drawBitmapGlyphInScope(*f, *p);
        }
    }
}

}  // extern "C"
