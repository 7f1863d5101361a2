/*
 * Shows colour-index drawing on an RGBA context by having a fragment program turn indexes into
 * colours from a one-row texture. Setup builds the program and texture, leaves the program in use
 * and fixes the material; after that the setters pass indexes in as texture coordinates, and the
 * upload calls keep texture and clear colour in step with the map. Bitmaps, pixel images and
 * copies are drawn between beginRaster and endRaster, which switch the program's uniforms. The GL
 * calls act on whatever context is current, so the emulation's own has to be.
 */
#include "index_emulation.h"

#include <GL/glext.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <quillwin/quillwin.h>

#include "accum_emulation.h"
#include "dispatch.h"
#include "index_image.h"
#include "report.h"
#include "state.h"

namespace qw {

namespace {

// GL 1.3 and 2.0 entry points, fetched at run time.
struct Gl {
    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
    void(APIENTRY* multiTexCoord4f)(GLenum, GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC useProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC uniform1i = nullptr;
    PFNGLUNIFORM1FPROC uniform1f = nullptr;
    // loaded marks that the one attempt was made, complete that it found every entry point; a
    // failed attempt is not repeated.
    bool loaded = false, complete = false;
};

Gl& gl() {
    static Gl g;
    if (g.loaded)
        return g;
    g.loaded = true;
    auto get = [](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(backend().procAddress(name));
        return fn != nullptr;
    };
    // The single & evaluates every operand, so each pointer is tried even after one is missing; &&
    // would stop at the first gap.
    g.complete = get(g.activeTexture, "glActiveTexture") & get(g.multiTexCoord4f, "glMultiTexCoord4f") &
                 get(g.createShader, "glCreateShader") & get(g.shaderSource, "glShaderSource") &
                 get(g.compileShader, "glCompileShader") & get(g.getShaderiv, "glGetShaderiv") &
                 get(g.getShaderInfoLog, "glGetShaderInfoLog") & get(g.deleteShader, "glDeleteShader") &
                 get(g.createProgram, "glCreateProgram") & get(g.attachShader, "glAttachShader") &
                 get(g.linkProgram, "glLinkProgram") & get(g.getProgramiv, "glGetProgramiv") &
                 get(g.deleteProgram, "glDeleteProgram") & get(g.useProgram, "glUseProgram") &
                 get(g.getUniformLocation, "glGetUniformLocation") & get(g.uniform1i, "glUniform1i") & get(g.uniform1f, "glUniform1f");
    return g;
}

// Lit fragments carry the material's diffuse alpha, 0; unlit ones the
// current colour's alpha (1 unless the program changed it). GL hands raster
// fragments the raster colour but not the raster texture coordinates, so
// the toolkit says which raster drawing is under way: colours it has looked
// up already (qw_raster 1) or a bitmap in qw_rasterIndex (qw_raster 2).
const char* kFragmentSource = R"(#version 120
uniform sampler2D qw_indexMap;
uniform int qw_raster;
uniform float qw_rasterIndex;
void main() {
    if (qw_raster == 1) {
        gl_FragColor = vec4(gl_Color.rgb, 1.0);
        return;
    }
    float index;
    if (qw_raster == 2) {
        index = qw_rasterIndex;
    } else if (gl_Color.a > 0.002) {
        index = gl_TexCoord[QW_INDEX_UNIT].x;
    } else {
        vec3 m = gl_TexCoord[QW_MATERIAL_UNIT].xyz;
        float d = gl_Color.r + gl_Color.g + gl_Color.b;
        float s = min(gl_SecondaryColor.r + gl_SecondaryColor.g + gl_SecondaryColor.b, 1.0);
        index = min(m.x + d * (1.0 - s) * (m.y - m.x) + s * (m.z - m.x), m.z);
    }
    float entry = mod(floor(index), 256.0);
    gl_FragColor = vec4(texture2D(qw_indexMap, vec2((entry + 0.5) / 256.0, 0.5)).rgb, 1.0);
}
)";

// Returns a linked program that the caller owns, or 0 with error set and nothing left behind. With
// just a fragment shader attached, vertices still pass through GL's fixed pipeline, whose lighting
// results and texture coordinates the shader reads.
GLuint compile(const std::string& source, std::string& error) {
    Gl& g = gl();
    GLuint shader = g.createShader(GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    g.shaderSource(shader, 1, &text, nullptr);
    g.compileShader(shader);
    GLint ok = 0;
    g.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = "";
        g.getShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("the colour-index fragment program does not compile: ") + log;
        g.deleteShader(shader);
        return 0;
    }
    GLuint program = g.createProgram();
    g.attachShader(program, shader);
    g.linkProgram(program);
    g.deleteShader(shader);  // freed with the program
    g.getProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "the colour-index fragment program does not link";
        g.deleteProgram(program);
        return 0;
    }
    return program;
}

// Runs f with no buffer bound to the target (a pixel buffer would take
// client pointers for offsets into it).
template <typename F>
void withoutBuffer(GLenum target, GLenum binding, F f) {
    // Where GL does not know the binding, the query leaves bound at 0 and f runs without any
    // rebinding.
    GLint bound = 0;
    glGetIntegerv(binding, &bound);
    auto bindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(backend().procAddress("glBindBuffer"));
    if (bound && bindBuffer)
        bindBuffer(target, 0);
    f();
    if (bound && bindBuffer)
        bindBuffer(target, GLuint(bound));
}

// Uploads with GL's default unpacking, whatever the program set.
template <typename F>
void withDefaultUnpack(F upload) {
    withoutBuffer(GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, [&] {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        upload();
        glPopClientAttrib();
    });
}

// Draws colours with no RGBA pixel transfer: the program's GL_MAP_COLOR,
// scales and biases are meant for its indexes. Only what differs from GL's
// defaults is set and put back, leaving the attribute stack alone.
template <typename F>
void withPlainTransfer(F draw) {
    // plain is the default wanted while drawing, was the program's value, read just before and
    // used again afterwards to decide what to put back.
    struct Setting {
        GLenum name;
        GLfloat plain, was = 0;
    } settings[] = {{GL_MAP_COLOR, 0},  {GL_RED_SCALE, 1}, {GL_GREEN_SCALE, 1}, {GL_BLUE_SCALE, 1},
                    {GL_ALPHA_SCALE, 1}, {GL_RED_BIAS, 0},  {GL_GREEN_BIAS, 0},  {GL_BLUE_BIAS, 0},
                    {GL_ALPHA_BIAS, 0}};
    for (Setting& s : settings) {
        glGetFloatv(s.name, &s.was);
        if (s.was != s.plain)
            glPixelTransferf(s.name, s.plain);
    }
    draw();
    for (const Setting& s : settings)
        if (s.was != s.plain)
            glPixelTransferf(s.name, s.was);
}

// Index images are decoded by the toolkit, not by GL, so the program's own unpack settings have to
// be read for walking its memory the way glDrawPixels would.
PixelUnpack currentUnpack() {
    PixelUnpack u;
    GLint swap = 0, lsb = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &u.alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &u.rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &u.skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &u.skipPixels);
    glGetIntegerv(GL_UNPACK_SWAP_BYTES, &swap);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsb);
    u.swapBytes = swap != 0;
    u.lsbFirst = lsb != 0;
    return u;
}

// Collects the index part of the pixel transfer. indexMap stays empty while GL_MAP_COLOR is off,
// which leaves just shift and offset to apply.
IndexTransfer currentTransfer() {
    IndexTransfer t;
    glGetIntegerv(GL_INDEX_SHIFT, &t.shift);
    glGetIntegerv(GL_INDEX_OFFSET, &t.offset);
    GLboolean mapColor = GL_FALSE;
    glGetBooleanv(GL_MAP_COLOR, &mapColor);
    GLint size = 0;
    glGetIntegerv(GL_PIXEL_MAP_I_TO_I_SIZE, &size);
    if (mapColor && size > 0) {
        // GL writes size floats through the pointer, so the vector gets its full length first. A
        // bound pack buffer would receive them instead.
        t.indexMap.assign(std::size_t(size), 0.0f);
        withoutBuffer(GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING,
                      [&] { glGetPixelMapfv(GL_PIXEL_MAP_I_TO_I, t.indexMap.data()); });
    }
    return t;
}

// The most pixels of one index image converted at once: 64 MiB of colours.
constexpr std::uint64_t kMaxIndexImagePixels = std::uint64_t(1) << 24;

}  // namespace

// GLUT_RGBA is 0, so clearing GLUT_INDEX is enough to make this an RGBA request.
PixelFormatRequest emulatedFormat(PixelFormatRequest format) {
    format.mode &= ~unsigned(GLUT_INDEX);
    if (accumEmulationOffered()) {  // the toolkit's buffer stands in for one the backend lacks
        format.mode &= ~unsigned(GLUT_ACCUM);
        format.minAccumBits = 0;
    }
    return format;
}

// Needs the new window's context current. The limits are tested before any GL object is made, so
// those early returns leave the context as it was.
std::shared_ptr<IndexEmulation> IndexEmulation::create(std::string& error) {
    Gl& g = gl();
    if (!g.complete) {
        error = "colour-index emulation needs OpenGL 2.0";
        return nullptr;
    }
    GLint coords = 0, imageUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &coords);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &imageUnits);
    if (coords < 2 || imageUnits < 1) {
        error = "colour-index emulation needs two texture coordinate sets";
        return nullptr;
    }
    std::shared_ptr<IndexEmulation> e(new IndexEmulation);
    // Units are taken from the top down: with 8 coordinate sets the material travels on unit 7 and
    // the index on unit 6. Image units have a limit of their own, so the map's number is worked
    // out separately. The test for two sets above keeps coords - 2 from going negative.
    e->materialUnit_ = GLenum(coords - 1);
    e->indexUnit_ = GLenum(coords - 2);
    e->mapUnit_ = GLenum(imageUnits - 1);
    std::string source = kFragmentSource;
    // Writes the unit numbers into the shader text, so that gl_TexCoord[QW_INDEX_UNIT] becomes,
    // say, gl_TexCoord[6]. The search starts afresh after each replacement and ends when the name
    // is gone.
    auto put = [&](const std::string& name, GLenum value) {
        for (size_t at; (at = source.find(name)) != std::string::npos;)
            source.replace(at, name.size(), std::to_string(value));
    };
    put("QW_MATERIAL_UNIT", e->materialUnit_);
    put("QW_INDEX_UNIT", e->indexUnit_);
    e->program_ = compile(source, error);
    if (!e->program_)
        return nullptr;

    // The active unit is saved and put back below; otherwise the program's next glBindTexture
    // would replace the map on the reserved unit.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    g.activeTexture(GL_TEXTURE0 + e->mapUnit_);
    glGenTextures(1, &e->texture_);
    glBindTexture(GL_TEXTURE_2D, e->texture_);
    // Entries must come back unblended, hence nearest filtering. GL's default minifying filter
    // also wants mipmaps, without which this texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    withDefaultUnpack([&] {
        // The shader samples entry 3 at 3.5 / 256, the middle of its texel, so the row's width has
        // to agree with the 256 written there.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kColormapSize, 1, 0, GL_RGB, GL_FLOAT, e->map_.data());
    });
    g.activeTexture(GLenum(active));

    // glUniform calls act on the program in use, so this comes before them. It stays in use
    // afterwards for the window's drawing.
    g.useProgram(e->program_);
    g.uniform1i(g.getUniformLocation(e->program_, "qw_indexMap"), GLint(e->mapUnit_));
    e->rasterLocation_ = g.getUniformLocation(e->program_, "qw_raster");
    e->rasterIndexLocation_ = g.getUniformLocation(e->program_, "qw_rasterIndex");

    // The fixed material: luminance weights as diffuse and specular colours,
    // no ambient or emission; the diffuse alpha 0 marks lit fragments.
    const GLfloat none[4] = {0, 0, 0, 0};
    // The weights add up to 1, so full white diffuse light gives the shader d = 1 and, without a
    // specular part, exactly the diffuse index.
    const GLfloat diffuse[4] = {0.30f, 0.59f, 0.11f, 0.0f};
    const GLfloat specular[4] = {0.30f, 0.59f, 0.11f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    // Otherwise GL would add the specular light into gl_Color, and the shader could not tell the
    // two intensities apart.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    // GL's defaults: material indexes 0, 1, 1 and current index 1.
    e->setMaterialIndexes(0, 1, 1);
    e->setIndex(1);
    e->applyClearColor();
    return e;
}

IndexEmulation::~IndexEmulation() {
    // The context goes with the window; its objects go with it.
}

// An index outside the map is ignored without touching GL.
void IndexEmulation::uploadEntry(int index) {
    if (index >= 0 && index < kColormapSize)
        uploadRange(index, 1);
}

void IndexEmulation::uploadAll() { uploadRange(0, kColormapSize); }

// Sends count neighbouring entries in one call: GL reads 3 * count floats from the first entry on,
// so the map has to keep its entries contiguous.
void IndexEmulation::uploadRange(int first, int count) {
    Gl& g = gl();
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    g.activeTexture(GL_TEXTURE0 + mapUnit_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    withDefaultUnpack(
        [&] { glTexSubImage2D(GL_TEXTURE_2D, 0, first, 0, count, 1, GL_RGB, GL_FLOAT, map_.entry(first).data()); });
    g.activeTexture(GLenum(active));
    // GL holds the clear colour as RGB, not as an index, so it goes stale when its entry changes.
    // If the clear index falls on entry 5, uploading entry 4 leaves it alone, while uploading
    // entry 5 or the whole map sets it again.
    const int clearEntry = colormapEntry(clearIndex_);
    if (clearEntry >= first && clearEntry < first + count)
        applyClearColor();
}

void IndexEmulation::setClearIndex(float index) {
    clearIndex_ = index;
    applyClearColor();
}

void IndexEmulation::applyClearColor() {
    const auto& c = map_.entry(colormapEntry(clearIndex_));
    glClearColor(c[0], c[1], c[2], 1.0f);
}

// The shader blends these by light intensity. With 10, 20 and 30, diffuse 0.5 and no specular give
// 10 + 0.5 * 10 = 15; full specular cancels the diffuse term and gives 10 + 20 = 30, which is also
// the upper limit.
void IndexEmulation::setMaterialIndexes(float ambient, float diffuse, float specular) {
    gl().multiTexCoord4f(GL_TEXTURE0 + materialUnit_, ambient, diffuse, specular, 1.0f);
}

// The x coordinate carries the index: the shader reads it for unlit fragments, and beginRaster
// reads it back as latched with the raster position.
void IndexEmulation::setIndex(float index) { gl().multiTexCoord4f(GL_TEXTURE0 + indexUnit_, index, 0, 0, 1.0f); }

// The uniforms belong to program_, so they can be set just while that program is in use. After
// false, endRaster must not be called, since it would set a uniform on the program's own shader.
bool IndexEmulation::beginRaster(RasterSource source) {
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    if (GLuint(inUse) != program_)
        return false;
    Gl& g = gl();
    if (source == RasterSource::RasterIndex) {
        // GL latched the current index with the raster position, as the
        // index unit's raster texture coordinate.
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        // The raster texture coordinates are reported for the active unit, so the index unit is
        // made active for the query.
        g.activeTexture(GL_TEXTURE0 + indexUnit_);
        GLfloat coords[4] = {0, 0, 0, 1};
        glGetFloatv(GL_CURRENT_RASTER_TEXTURE_COORDS, coords);
        g.activeTexture(GLenum(active));
        g.uniform1f(rasterIndexLocation_, coords[0]);
    }
    g.uniform1i(rasterLocation_, GLint(source));
    // Remembered because endRaster has extra work to do after bitmaps.
    rasterSource_ = source;
    return true;
}

void IndexEmulation::endRaster() {
    GLint renderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    // Outside GL_RENDER the triangle is left out: in selection or feedback mode it could be
    // reported to the program as a primitive of its own.
    if (rasterSource_ == RasterSource::RasterIndex && renderMode == GL_RENDER) {
        // GL may keep bitmaps back until the next drawing and draw them then,
        // with the uniforms as they are then. A filled triangle of no area is
        // drawing that shows nothing, and it goes into display lists too.
        GLint modes[2] = {GL_FILL, GL_FILL};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        // In line or point mode the triangle could leave a visible dot, so filling is forced;
        // front and back modes are put back separately because they may differ.
        if (modes[0] != GL_FILL || modes[1] != GL_FILL)
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 3; ++i)
            glVertex2f(0, 0);
        glEnd();
        if (modes[0] != GL_FILL || modes[1] != GL_FILL) {
            glPolygonMode(GL_FRONT, GLenum(modes[0]));
            glPolygonMode(GL_BACK, GLenum(modes[1]));
        }
    }
    rasterSource_ = RasterSource::Geometry;
    // This has to follow the triangle, so that bitmaps GL kept back are still drawn with the
    // raster index and not as geometry.
    gl().uniform1i(rasterLocation_, GLint(RasterSource::Geometry));
}

// Converts the image to RGBA on the client side and draws that. The tests run in order from GL
// errors, through images that show nothing, to cases given up with a warning, and all of them
// precede the first allocation.
void IndexEmulation::drawIndexImage(GLsizei width, GLsizei height, GLenum type, const void* pixels) {
    const PixelUnpack unpack = currentUnpack();
    GLint unpackBuffer = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!indexImageExtent(width, height, type, unpack)) {
        glDrawPixels(width, height, GL_COLOR_INDEX, type, pixels);  // GL reports what is wrong
        return;
    }
    // GL draws nothing for an invalid raster position or an empty image either, so this returns
    // without a warning.
    if (!valid || width == 0 || height == 0)
        return;
    // With a buffer bound, pixels is an offset into it, not an address the toolkit could read.
    if (unpackBuffer) {
        warning("glDrawPixels: index images from a pixel buffer are not drawn in colour-index windows");
        return;
    }
    if (!pixels) {
        warning("glDrawPixels: null index image");
        return;
    }
    // Widened before multiplying, since 70000 x 70000 does not fit in an int. An image of 4096 x
    // 4096 is exactly the limit and is still drawn.
    if (std::uint64_t(width) * std::uint64_t(height) > kMaxIndexImagePixels) {
        warning("glDrawPixels: an index image of %dx%d is larger than the %llu pixels drawn at once", width, height,
                static_cast<unsigned long long>(kMaxIndexImagePixels));
        return;
    }
    // The program's own shader is in use, so GL gets the index image as it is and does its own
    // conversion.
    if (!beginRaster(RasterSource::Colours)) {
        glDrawPixels(width, height, GL_COLOR_INDEX, type, pixels);
        return;
    }
    const IndexTransfer transfer = currentTransfer();
    std::vector<double> indexes;
    unpackIndexes(pixels, width, height, type, unpack, indexes);
    // Filled with 255 so that alpha is opaque: the loop below writes three of every four bytes.
    std::vector<GLubyte> colours(indexes.size() * 4, 255);
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        // Each index goes through the program's shift, offset and map first, then picks a
        // colour-map entry; components are rounded, so 0.5 becomes 127.5 and then 128.
        const auto& c = map_.entry(colormapEntry(float(transferIndex(indexes[i], transfer))));
        for (std::size_t k = 0; k < 3; ++k)
            colours[i * 4 + k] = GLubyte(std::lround(c[k] * 255.0f));
    }
    // The colours are tightly packed and already final. The program's row length or skips would
    // misread the array, and its scales or maps would alter the colours a second time.
    withPlainTransfer(
        [&] { withDefaultUnpack([&] { glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, colours.data()); }); });
    endRaster();
}

// Pixels read from the screen are already colours, so the shader must pass them through; without
// the raster source it would take them for geometry and look up an index.
void IndexEmulation::copyColours(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!beginRaster(RasterSource::Colours)) {
        glCopyPixels(x, y, width, height, GL_COLOR);
        return;
    }
    withPlainTransfer([&] { glCopyPixels(x, y, width, height, GL_COLOR); });
    endRaster();
}

// Null covers both a context without a known window and a window that has no emulation. The window
// holds the object, so the pointer is for immediate use and not for keeping.
IndexEmulation* currentIndexEmulation() {
    Window* w = findWindow(contextWindow());
    return w ? w->indexEmulation.get() : nullptr;
}

}  // namespace qw
