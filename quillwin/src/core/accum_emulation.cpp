/*
 * Keeps a window's accumulation buffer in main memory and carries out glAccum and its clear on it.
 * The constructor probes the context once, and later calls trust those flags. Until resize has
 * given a size, clear and operate touch no pixels. operate checks the op, then the context, then
 * the size, and passes the work to load or giveBack, which stay inside the rectangle from area().
 * PlainPixels brackets the pixel transfers, so the program's own pixel state neither distorts them
 * nor is lost.
 */
#include "accum_emulation.h"

#include <cstdio>
#include <cstring>

#include "report.h"

namespace qw {

namespace {

bool g_offered = false;
// The number of live AccumEmulation objects, raised by the constructor and lowered by the
// destructor, which is why the class cannot be copied.
int g_count = 0;

// Finds whole names: a match must begin the list or follow a space, and end at a space or the
// terminator. Otherwise GL_EXT_texture would be found inside GL_EXT_texture3D.
bool hasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all)
        return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

// GL errors are raised by GL itself, so glGetError and debug output see them
// where the program looks: calls that GL rejects with that error and that
// change nothing.
void raiseInvalidEnum() { glEnable(GL_NONE); }

// Shared by all instances and looked up again by each constructor. While it is null,
// raiseInvalidOperation records no error.
PFNGLGETQUERYOBJECTIVPROC g_getQueryObjectiv = nullptr;
void raiseInvalidOperation() {
    GLint unused = 0;
    if (g_getQueryObjectiv)
        g_getQueryObjectiv(0, GL_QUERY_RESULT, &unused);  // 0 names no query object
}

template <typename T>
T entry(GlProcLookup lookup, const char* name) {
    return reinterpret_cast<T>(lookup(name));
}

// Pixels read and drawn as they are: GL's default packing and unpacking with
// no pixel buffer bound, no pixel transfer, no zoom, and for the drawing only
// the per-fragment work that GL_RETURN keeps (scissor, colour mask, dither).
class PlainPixels {
public:
    // State is pushed before it is changed. The read passes no extra groups; the drawing adds
    // those holding the switches and the raster position it alters.
    PlainPixels(PFNGLBINDBUFFERPROC bindBuffer, GLbitfield extraAttribs) : bindBuffer_(bindBuffer) {
        glPushAttrib(GL_PIXEL_MODE_BIT | extraAttribs);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        for (GLenum store : {GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
                             GL_PACK_SKIP_PIXELS, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH,
                             GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS})
            glPixelStorei(store, 0);
        // RGBA rows are multiples of 4 bytes in both formats (3 pixels are 12 bytes, or 48 as
        // floats), so no padding appears and the vectors can be indexed as tightly packed.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
        for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
            glPixelTransferf(scale, 1.0f);
        for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
            glPixelTransferf(bias, 0.0f);
        glPixelZoom(1.0f, 1.0f);
        // With a pixel buffer bound, GL would take the vector's address as an offset into that
        // buffer, so both bindings are noted and released for the transfer.
        if (bindBuffer_) {
            glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_);
            glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_);
            if (pack_)
                bindBuffer_(GL_PIXEL_PACK_BUFFER, 0);
            if (unpack_)
                bindBuffer_(GL_PIXEL_UNPACK_BUFFER, 0);
        }
    }
    // Without glBindBuffer both saved bindings stay 0, so the null pointer is not called here.
    ~PlainPixels() {
        if (pack_)
            bindBuffer_(GL_PIXEL_PACK_BUFFER, GLuint(pack_));
        if (unpack_)
            bindBuffer_(GL_PIXEL_UNPACK_BUFFER, GLuint(unpack_));
        glPopClientAttrib();
        glPopAttrib();
    }
    PlainPixels(const PlainPixels&) = delete;
    PlainPixels& operator=(const PlainPixels&) = delete;

private:
    PFNGLBINDBUFFERPROC bindBuffer_;
    GLint pack_ = 0, unpack_ = 0;
};

}  // namespace

void setAccumEmulationOffered(bool offered) { g_offered = offered; }
bool accumEmulationOffered() { return g_offered; }
int accumEmulationCount() { return g_count; }

AccumEmulation::AccumEmulation(GlProcLookup lookup) {
    ++g_count;
    bindBuffer_ = entry<PFNGLBINDBUFFERPROC>(lookup, "glBindBuffer");
    windowPos2i_ = entry<PFNGLWINDOWPOS2IPROC>(lookup, "glWindowPos2i");
    activeTexture_ = entry<PFNGLACTIVETEXTUREPROC>(lookup, "glActiveTexture");
    useProgram_ = entry<PFNGLUSEPROGRAMPROC>(lookup, "glUseProgram");
    g_getQueryObjectiv = entry<PFNGLGETQUERYOBJECTIVPROC>(lookup, "glGetQueryObjectiv");

    // A version string that is missing or cannot be parsed leaves 1.0, the most cautious
    // assumption; "2.1 Mesa" gives 2 and 1.
    int major = 1, minor = 0;
    if (const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        std::sscanf(version, "%d.%d", &major, &minor);
    // Context flags exist from GL 3.0 and the profile mask from 3.2. Asking an older context would
    // leave an error in the program's error flag, so older ones simply keep legacy_ at its initial
    // true.
    if (major >= 3) {
        GLint flags = 0, profile = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        if (major > 3 || minor >= 2)
            glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        legacy_ = !(flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) && !(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    }
    if (!legacy_)
        return;  // glGetString(GL_EXTENSIONS) is gone there, and nothing below is needed
    framebufferObjects_ = major >= 3 || hasExtension("GL_ARB_framebuffer_object");
    srgb_ = major >= 3 || hasExtension("GL_ARB_framebuffer_sRGB") || hasExtension("GL_EXT_framebuffer_sRGB");
    fragmentPrograms_ = hasExtension("GL_ARB_fragment_program");
    GLint bits = 0;
    // One deeper channel is enough to send everything as floats: bits of 10, 10, 10 and 2 give
    // false, since bytes would lose precision.
    byteColours_ = true;
    for (GLenum channel : {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS}) {
        glGetIntegerv(channel, &bits);
        byteColours_ = byteColours_ && bits <= 8;
    }
    rectangles_ = hasExtension("GL_ARB_texture_rectangle") || hasExtension("GL_NV_texture_rectangle");
}

AccumEmulation::~AccumEmulation() { --g_count; }

void AccumEmulation::resize(int width, int height) {
    // An unchanged size returns early, which preserves the accumulated contents.
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    // The product is formed in 64 bits, as 65536 x 65536 does not fit an int. The limit itself is
    // allowed: 8192 x 4096 is exactly 33554432 pixels and is kept.
    tooLarge_ = (long long)width * height > kMaxAccumPixels;
    // For a window that is too large the array stays empty, and holdsPixels keeps clear and
    // operate from indexing it. The warning comes once per change of size, not at every glAccum.
    accum_.clear();
    if (tooLarge_)
        warning("glAccum: a window of %dx%d is larger than the %lld pixels an emulated accumulation buffer holds",
                width, height, kMaxAccumPixels);
    else
        accum_.assign(std::size_t(width) * std::size_t(height) * 4, 0.0f);
}

// Either binding counts, drawing or reading. The queries are made just where framebuffer objects
// exist, so they raise no error of their own.
bool AccumEmulation::framebufferObjectBound() const {
    if (!framebufferObjects_)
        return false;
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    return draw || read;
}

bool AccumEmulation::holdsPixels() const { return !tooLarge_ && width_ > 0 && height_ > 0; }

AccumRect AccumEmulation::area() const {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // GL's scissor box may reach outside the window; accumArea clips it, and the row indexing
    // elsewhere relies on that.
    return accumArea(width_, height_, glIsEnabled(GL_SCISSOR_TEST), {box[0], box[1], box[2], box[3]});
}

void AccumEmulation::clear() {
    // A framebuffer object has no accumulation buffer to clear; GL ignores
    // the bit there.
    if (!legacy_ || framebufferObjectBound() || !holdsPixels())
        return;
    GLfloat value[4] = {0, 0, 0, 0};
    glGetFloatv(GL_ACCUM_CLEAR_VALUE, value);
    const AccumRect a = area();
    // Rows are stored one after another with four floats a pixel: at width 100, row 2 and x = 10
    // begin at float (200 + 10) * 4 = 840.
    for (int row = a.y; row < a.y + a.height; ++row)
        accumClear(value, &accum_[(std::size_t(row) * width_ + a.x) * 4], std::size_t(a.width));
}

void AccumEmulation::operate(GLenum op, GLfloat value) {
    // The op is checked before the context, so a bad op gives the enum error even where glAccum is
    // unavailable. For GL_RETURN this value is not used.
    AccumOp arithmetic = AccumOp::Load;
    switch (op) {
    case GL_LOAD: arithmetic = AccumOp::Load; break;
    case GL_ACCUM: arithmetic = AccumOp::Accum; break;
    case GL_MULT: arithmetic = AccumOp::Mult; break;
    case GL_ADD: arithmetic = AccumOp::Add; break;
    case GL_RETURN: break;
    default: raiseInvalidEnum(); return;
    }
    if (!legacy_ || framebufferObjectBound()) {
        raiseInvalidOperation();
        return;
    }
    if (!holdsPixels())
        return;
    const AccumRect a = area();
    // Stopping here keeps the row code from forming addresses for an area without pixels.
    if (a.empty())
        return;
    if (op == GL_RETURN)
        giveBack(value, a);
    else
        load(arithmetic, value, a);
}

// Rows of the area, a row of the buffer at a time.
template <typename Pixel, typename F>
void AccumEmulation::eachRow(const AccumRect& a, std::vector<Pixel>& pixels, F f) {
    // The two strides differ: the buffer advances by the window's width, the pixel array by the
    // area's width.
    for (int row = 0; row < a.height; ++row)
        f(&accum_[(std::size_t(a.y + row) * width_ + a.x) * 4], &pixels[std::size_t(row) * a.width * 4]);
}

void AccumEmulation::load(AccumOp op, float value, const AccumRect& a) {
    const std::size_t n = std::size_t(a.width);
    // Mult and Add work on the stored values alone, so nothing is read from GL. The cast null
    // selects the float overload and is not dereferenced.
    if (op == AccumOp::Mult || op == AccumOp::Add) {
        for (int row = 0; row < a.height; ++row)
            accumApply(op, value, &accum_[(std::size_t(a.y + row) * width_ + a.x) * 4],
                       static_cast<const float*>(nullptr), n);
        return;
    }
    auto read = [&](auto& pixels, GLenum type) {
        pixels.resize(n * std::size_t(a.height) * 4);
        {
            // The inner scope ends right after the read, so the program's pixel state is back
            // before the arithmetic starts.
            PlainPixels plain(bindBuffer_, 0);
            glReadPixels(a.x, a.y, a.width, a.height, GL_RGBA, type, pixels.data());
        }
        eachRow(a, pixels, [&](float* acc, const auto* source) { accumApply(op, value, acc, source, n); });
    };
    if (byteColours_)
        read(bytes_, GL_UNSIGNED_BYTE);
    else
        read(scratch_, GL_FLOAT);
}

void AccumEmulation::giveBack(float value, const AccumRect& a) {
    const std::size_t n = std::size_t(a.width);
    // Conversion to output pixels is finished before any GL state is touched.
    auto fill = [&](auto& pixels) {
        pixels.resize(n * std::size_t(a.height) * 4);
        eachRow(a, pixels, [&](const float* acc, auto* out) { accumReturn(value, acc, out, n); });
    };
    if (byteColours_)
        fill(bytes_);
    else
        fill(scratch_);

    // GL_ENABLE_BIT brings back the switches turned off below, and GL_CURRENT_BIT the raster
    // position that glWindowPos2i moves.
    PlainPixels plain(bindBuffer_, GL_ENABLE_BIT | GL_CURRENT_BIT);
    // Tests could drop the returned pixels, and blending, fog or texturing would change their
    // colours.
    for (GLenum cap : {GL_ALPHA_TEST, GL_BLEND, GL_COLOR_LOGIC_OP, GL_INDEX_LOGIC_OP, GL_DEPTH_TEST, GL_STENCIL_TEST,
                       GL_FOG, GL_COLOR_SUM, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
        glDisable(cap);
    // accumReturn has already encoded the colours as sRGB; leaving this on could encode them a
    // second time. The guard avoids an enum error where the switch does not exist.
    if (srgb_)
        glDisable(GL_FRAMEBUFFER_SRGB);
    if (fragmentPrograms_)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    if (rectangles_)
        glDisable(GL_TEXTURE_RECTANGLE);
    // Texturing on the other units would reach the pixels too.
    GLint units = 1, active = GL_TEXTURE0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (activeTexture_ && units > 1) {
        // The active unit belongs to the texture group, which is not pushed, so it is saved and
        // put back by hand.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        for (GLint u = 0; u < units; ++u) {
            activeTexture_(GL_TEXTURE0 + GLenum(u));
            for (GLenum cap : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
                glDisable(cap);
            if (rectangles_)
                glDisable(GL_TEXTURE_RECTANGLE);
        }
        activeTexture_(GLenum(active));
    }
    // A bound program would process the drawn pixels too. It stays 0 when there is nothing to
    // restore, so the call at the end is skipped.
    GLint program = 0;
    if (useProgram_) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        if (program)
            useProgram_(0);
    }
    // Window coordinates bypass the program's matrices, so the block's lower left corner lands on
    // the area's corner.
    if (windowPos2i_)
        windowPos2i_(a.x, a.y);
    if (byteColours_)
        glDrawPixels(a.width, a.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes_.data());
    else
        glDrawPixels(a.width, a.height, GL_RGBA, GL_FLOAT, scratch_.data());
    if (program)
        useProgram_(GLuint(program));
}

}  // namespace qw
