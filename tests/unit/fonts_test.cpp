// Bitmap fonts: the generated tables, the metric calls, and drawing through GL.
#include <gtest/gtest.h>
#include <quillwin/quillwin.h>
// After gtest: Xlib's None macro would clash with a gtest name.
#include <GL/glx.h>
#include <X11/Xlib.h>
#undef None

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fonts/bitmap_font.h"
#include "warning_recorder.h"

namespace {

struct FontCase {
    const char* label;
    void* handle;
    const qw::BitmapFont* font;
    int ascent, descent;  // FONT_ASCENT and FONT_DESCENT of the X11 font
    int cellWidth;        // advance of every glyph in a fixed-width font, else 0
};

const FontCase kFonts[] = {
    {"9x15", GLUT_BITMAP_9_BY_15, &qw::fontFixed9x15, 12, 3, 9},
    {"8x13", GLUT_BITMAP_8_BY_13, &qw::fontFixed8x13, 11, 2, 8},
    {"times10", GLUT_BITMAP_TIMES_ROMAN_10, &qw::fontTimesRoman10, 9, 3, 0},
    {"times24", GLUT_BITMAP_TIMES_ROMAN_24, &qw::fontTimesRoman24, 20, 6, 0},
    {"helvetica10", GLUT_BITMAP_HELVETICA_10, &qw::fontHelvetica10, 10, 2, 0},
    {"helvetica12", GLUT_BITMAP_HELVETICA_12, &qw::fontHelvetica12, 11, 3, 0},
    {"helvetica18", GLUT_BITMAP_HELVETICA_18, &qw::fontHelvetica18, 16, 5, 0},
};

int rowBytes(const qw::BitmapGlyph& g) { return (g.width + 7) / 8; }

// Pixel (x, y) of a glyph's bitmap, y counted upward from its bottom row.
bool pixel(const qw::BitmapGlyph& g, int x, int y) {
    return (g.bits[y * rowBytes(g) + x / 8] >> (7 - x % 8)) & 1;
}

// Inked rows of a glyph, in baseline coordinates (y = 0 is the baseline).
struct Ink {
    int bottom = 1 << 20, top = -(1 << 20);
    int leftAt(const qw::BitmapGlyph& g, int y) const {  // leftmost inked column of baseline row y
        for (int x = 0; x < g.width; ++x)
            if (pixel(g, x, y + g.yorig)) return x - g.xorig;
        return -1;
    }
    int countAt(const qw::BitmapGlyph& g, int y) const {
        int n = 0;
        for (int x = 0; x < g.width; ++x) n += pixel(g, x, y + g.yorig);
        return n;
    }
};

Ink inkOf(const qw::BitmapGlyph& g) {
    Ink ink;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (pixel(g, x, y)) {
                ink.bottom = std::min(ink.bottom, y - g.yorig);
                ink.top = std::max(ink.top, y - g.yorig);
            }
    return ink;
}

TEST(FontTables, HandlesMetricsAndCoverageMatchTheXFonts) {
    for (const FontCase& c : kFonts) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qw::bitmapFontFromHandle(c.handle), c.font);
        EXPECT_EQ(c.font->ascent, c.ascent);
        EXPECT_EQ(c.font->descent, c.descent);
        EXPECT_EQ(c.font->lineHeight, c.ascent + c.descent);
        EXPECT_EQ(glutBitmapHeight(c.handle), c.ascent + c.descent);
        EXPECT_NE(std::string(c.font->name).find("-ISO8859-1"), std::string::npos) << c.font->name;
        // Every ISO8859-1 font covers printable ASCII and the upper Latin-1 half,
        // and none has glyphs for DEL or the C1 controls.
        for (int code = 32; code < 256; ++code) {
            bool printable = code < 127 || code >= 160;
            EXPECT_EQ(c.font->glyphs[code] != nullptr, printable) << "code " << code;
        }
    }
    EXPECT_EQ(qw::bitmapFontFromHandle(nullptr), nullptr);
    EXPECT_EQ(qw::bitmapFontFromHandle(reinterpret_cast<void*>(0x0001)), nullptr);  // stroke font
    EXPECT_EQ(qw::bitmapFontFromHandle(reinterpret_cast<void*>(0x0009)), nullptr);
}

TEST(FontTables, GlyphBitmapsAreWellFormed) {
    for (const FontCase& c : kFonts) {
        SCOPED_TRACE(c.label);
        for (int code = 0; code < 256; ++code) {
            const qw::BitmapGlyph* g = c.font->glyphs[code];
            if (!g) continue;
            SCOPED_TRACE("code " + std::to_string(code));
            ASSERT_EQ(g->bits == nullptr, g->width == 0 || g->height == 0);
            if (c.cellWidth) {
                EXPECT_EQ(g->advance, c.cellWidth);
            }
            // ASCII stays within the font's ascent and descent (accented
            // capitals may rise above the ascent in the Adobe fonts).
            if (code < 128) {
                EXPECT_LE(g->height - g->yorig, c.ascent);
                EXPECT_GE(-g->yorig, -c.descent);
            }
            if (!g->bits) continue;
            // Bits past the width in each row's last byte are clear: the rows are
            // packed MSB first at whole-byte strides, as glBitmap reads them.
            if (g->width % 8) {
                unsigned char padding = 0xFF >> (g->width % 8);
                for (int y = 0; y < g->height; ++y)
                    EXPECT_EQ(g->bits[y * rowBytes(*g) + rowBytes(*g) - 1] & padding, 0) << "row " << y;
            }
            if (code > 32 && code < 127) {
                EXPECT_LT(inkOf(*g).bottom, 1 << 20) << "printable glyph without ink";
            }
        }
    }
}

// Catches rows stored top to bottom, bits taken LSB first and origins of the
// wrong sign: any of them moves or mirrors these shapes.
TEST(FontTables, GlyphsAreUprightOnTheBaseline) {
    for (const FontCase& c : kFonts) {
        SCOPED_TRACE(c.label);
        const qw::BitmapGlyph& T = *c.font->glyphs['T'];
        const qw::BitmapGlyph& L = *c.font->glyphs['L'];
        const qw::BitmapGlyph& p = *c.font->glyphs['p'];
        Ink t = inkOf(T), l = inkOf(L), q = inkOf(p);
        // Capitals stand on the baseline and stay below the ascent; 'p' descends.
        EXPECT_EQ(t.bottom, 0);
        EXPECT_EQ(l.bottom, 0);
        EXPECT_GT(t.top, c.ascent / 2);
        EXPECT_LT(t.top, c.ascent);
        EXPECT_LT(q.bottom, 0);
        EXPECT_GE(q.bottom, -c.descent);
        // 'T' has its bar on top, 'L' at the bottom, and L's stem is on the left.
        EXPECT_GT(t.countAt(T, t.top), t.countAt(T, t.bottom));
        EXPECT_GT(l.countAt(L, l.bottom), l.countAt(L, l.top));
        int stem = l.leftAt(L, (l.top + l.bottom) / 2);
        EXPECT_LE(l.leftAt(L, l.bottom), stem);
        EXPECT_GE(stem, 0);
        EXPECT_LT(stem, L.advance / 2);
        if (!c.cellWidth) {
            EXPECT_GT(glutBitmapWidth(c.handle, 'W'), glutBitmapWidth(c.handle, 'i'));
        }
    }
}

TEST(FontMetrics, WidthAndLengthFollowTheAdvances) {
    for (const FontCase& c : kFonts) {
        SCOPED_TRACE(c.label);
        auto w = [&](int ch) { return glutBitmapWidth(c.handle, ch); };
        for (int code : {int('a'), int('W'), int(' '), 0xE9})
            EXPECT_EQ(w(code), c.font->glyphs[code]->advance) << code;
        for (int code : {-1, 127, 128, 256, 1000}) EXPECT_EQ(w(code), 0) << code;

        struct { const char* text; int expected; } cases[] = {
            {"", 0},
            {"abc", w('a') + w('b') + w('c')},
            {"ab\nabcd\nc", w('a') + w('b') + w('c') + w('d')},  // the widest line
            {"abcd\n", w('a') + w('b') + w('c') + w('d')},
            {"\n\nx", w('x')},
            {"\xE9t\xE9", 2 * w(0xE9) + w('t')},  // Latin-1 bytes are characters, not signs
            {"a\x7F" "b", w('a') + w('b')},       // no glyph, no width
        };
        for (const auto& tc : cases)
            EXPECT_EQ(glutBitmapLength(c.handle, reinterpret_cast<const unsigned char*>(tc.text)), tc.expected)
                << '"' << tc.text << '"';
    }
}

TEST(FontMetrics, UnknownHandleIsReportedAndYieldsNothing) {
    std::vector<std::string> warnings;
    {
        WarningRecorder recorder;
        void* bogus = reinterpret_cast<void*>(0x1234);
        const unsigned char text[] = "abc";
        EXPECT_EQ(glutBitmapWidth(bogus, 'a'), 0);
        EXPECT_EQ(glutBitmapLength(bogus, text), 0);
        EXPECT_EQ(glutBitmapHeight(bogus), 0);
        glutBitmapCharacter(bogus, 'a');  // no GL context needed: nothing may be drawn
        glutBitmapString(bogus, text);
        warnings = recorder.warnings();
    }
    const char* callers[] = {"glutBitmapWidth", "glutBitmapLength", "glutBitmapHeight",
                             "glutBitmapCharacter", "glutBitmapString"};
    ASSERT_EQ(warnings.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NE(warnings[i].find(callers[i]), std::string::npos) << warnings[i];
        EXPECT_NE(warnings[i].find("unknown font"), std::string::npos) << warnings[i];
    }
}

// Drawing on a real GL context: a pbuffer on the X display the tests run on.
class FontDrawing : public ::testing::Test {
protected:
    static constexpr int W = 160, H = 80;

    void SetUp() override {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) GTEST_SKIP() << "no X display";
        int attrs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                       GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, 0};
        int n = 0;
        GLXFBConfig* configs = glXChooseFBConfig(dpy_, DefaultScreen(dpy_), attrs, &n);
        if (!configs || n == 0) GTEST_SKIP() << "no pbuffer configuration";
        int size[] = {GLX_PBUFFER_WIDTH, W, GLX_PBUFFER_HEIGHT, H, 0};
        pbuffer_ = glXCreatePbuffer(dpy_, configs[0], size);
        context_ = glXCreateNewContext(dpy_, configs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(configs);
        ASSERT_TRUE(pbuffer_ && context_);
        ASSERT_TRUE(glXMakeContextCurrent(dpy_, pbuffer_, pbuffer_, context_));
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, W, 0, H, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }

    void TearDown() override {
        if (!dpy_) return;
        glXMakeContextCurrent(dpy_, 0, 0, nullptr);
        if (context_) glXDestroyContext(dpy_, context_);
        if (pbuffer_) glXDestroyPbuffer(dpy_, pbuffer_);
        XCloseDisplay(dpy_);
    }

    static void rasterPosition(GLfloat out[2]) {
        GLfloat p[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, p);
        out[0] = p[0], out[1] = p[1];
    }

    // Which pixels are lit (red channel), row 0 at the bottom.
    static std::vector<bool> readLit() {
        std::vector<unsigned char> rgb(W * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        std::vector<bool> lit(W * H);
        for (int i = 0; i < W * H; ++i) lit[i] = rgb[i * 3] > 127;
        return lit;
    }

    // What glBitmap puts on screen for `text` from pen (x, y), newlines returning
    // to x one line lower, worked out from the tables alone.
    static std::vector<bool> expectedLit(const qw::BitmapFont& font, const char* text, int x, int y) {
        std::vector<bool> lit(W * H);
        int penX = x, penY = y;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            if (*p == '\n') {
                penX = x, penY -= font.lineHeight;
                continue;
            }
            const qw::BitmapGlyph* g = font.glyphs[*p];
            if (!g) continue;
            for (int gy = 0; gy < g->height; ++gy)
                for (int gx = 0; gx < g->width; ++gx) {
                    int sx = penX - g->xorig + gx, sy = penY - g->yorig + gy;
                    if (pixel(*g, gx, gy) && sx >= 0 && sx < W && sy >= 0 && sy < H) lit[sy * W + sx] = true;
                }
            penX += g->advance;
        }
        return lit;
    }

    Display* dpy_ = nullptr;
    GLXPbuffer pbuffer_ = 0;
    GLXContext context_ = nullptr;
};

TEST_F(FontDrawing, StringDrawsTheTableGlyphsAndKeepsTheUnpackState) {
    // Unpack settings a program might have left behind; none may change the text.
    const struct { GLenum name; GLint value; } unpack[] = {
        {GL_UNPACK_SWAP_BYTES, GL_TRUE}, {GL_UNPACK_LSB_FIRST, GL_TRUE}, {GL_UNPACK_ROW_LENGTH, 7},
        {GL_UNPACK_SKIP_ROWS, 2},        {GL_UNPACK_SKIP_PIXELS, 3},     {GL_UNPACK_ALIGNMENT, 8},
    };
    for (const auto& u : unpack) glPixelStorei(u.name, u.value);
    auto glBindBufferFn = reinterpret_cast<void (*)(GLenum, GLuint)>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glBindBuffer")));
    auto glGenBuffersFn = reinterpret_cast<void (*)(GLsizei, GLuint*)>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glGenBuffers")));
    GLuint buffer = 0;
    glGenBuffersFn(1, &buffer);
    glBindBufferFn(GL_PIXEL_UNPACK_BUFFER, buffer);

    const char* text = "Ag\xE9\nTj\x7FW";  // DEL has no glyph: no ink, no move
    for (const FontCase& c : {kFonts[0], kFonts[3], kFonts[6]}) {  // 2-byte rows, negative origins
        SCOPED_TRACE(c.label);
        glClear(GL_COLOR_BUFFER_BIT);
        glRasterPos2i(6, 50);
        glutBitmapString(c.handle, reinterpret_cast<const unsigned char*>(text));
        GLfloat end[2];
        rasterPosition(end);
        EXPECT_FLOAT_EQ(end[0], 6 + glutBitmapLength(c.handle, reinterpret_cast<const unsigned char*>("TjW")));
        EXPECT_FLOAT_EQ(end[1], 50 - c.font->lineHeight);
        EXPECT_TRUE(readLit() == expectedLit(*c.font, text, 6, 50)) << "drawn text differs from the table";
    }
    for (const auto& u : unpack) {
        GLint now = -1;
        glGetIntegerv(u.name, &now);
        EXPECT_EQ(now, u.value) << "unpack parameter 0x" << std::hex << u.name;
    }
    GLint bound = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(buffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontDrawing, CharacterAdvancesAndNewlineReturnsInWindowCoordinates) {
    GLfloat before[2], after[2];
    // Characters move by their advance; codes without a glyph do not move at all.
    glRasterPos2i(10, 30);
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, 'W');
    rasterPosition(after);
    EXPECT_FLOAT_EQ(after[0], 10 + glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, 'W'));
    EXPECT_FLOAT_EQ(after[1], 30);
    for (int code : {127, 300, -5}) {
        rasterPosition(before);
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, code);
        rasterPosition(after);
        EXPECT_FLOAT_EQ(after[0], before[0]) << code;
    }
    // A raster position set under a scaled, shifted model-view: the newline still
    // returns to the window x the string started at, one line height down.
    glPushMatrix();
    glTranslatef(7, 3, 0);
    glScalef(2, 3, 1);
    glRasterPos2f(5, 20);
    glPopMatrix();
    rasterPosition(before);
    EXPECT_FLOAT_EQ(before[0], 17);
    glutBitmapString(GLUT_BITMAP_8_BY_13, reinterpret_cast<const unsigned char*>("abc\nd\n"));
    rasterPosition(after);
    EXPECT_FLOAT_EQ(after[0], before[0]);
    EXPECT_FLOAT_EQ(after[1], before[1] - 2 * 13);
}

}  // namespace
