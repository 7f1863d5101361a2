// Colour-index windows, emulated on an RGBA one: the toolkit's fragment
// program looks the index up in the window's colour map. Lighting stays
// GL's: a fixed RGBA material whose diffuse and specular colours weigh the
// light's colours as colour-index lighting does, with the specular part
// kept apart (GL_SEPARATE_SPECULAR_COLOR), gives the fragment program the
// diffuse and specular intensities. The material's colour indexes and the
// current index travel as texture coordinates of two reserved units, so GL
// records them inside glBegin/glEnd and in display lists. Raster fragments
// get neither, so the toolkit tells the fragment program what they carry.
#pragma once

#include <memory>

#include <GL/gl.h>

#include "backend.h"
#include "color_index.h"

namespace qw {

// What raster fragments carry while the toolkit has them drawn.
enum class RasterSource {
    Geometry = 0,     // none under way
    Colours = 1,      // colours already looked up, drawn as they are
    RasterIndex = 2,  // a bitmap, in the index latched at glRasterPos
};

class IndexEmulation {
public:
    // Sets up the current context (the new window's); null when the GL
    // lacks what the emulation needs (reported by the caller).
    static std::shared_ptr<IndexEmulation> create(std::string& error);
    ~IndexEmulation();

    Colormap& colormap() { return map_; }
    // After the map changed; the emulation's context must be current.
    void uploadEntry(int index);
    void uploadAll();

    void setClearIndex(float index);
    void setMaterialIndexes(float ambient, float diffuse, float specular);
    void setIndex(float index);

    // With the toolkit's fragment program in use, raster fragments take the
    // source until endRaster; false (and nothing changed) while a program of
    // the program's own is in use.
    bool beginRaster(RasterSource source);
    void endRaster();
    // glDrawPixels of a GL_COLOR_INDEX image: the indexes through the pixel
    // transfer, then the map.
    void drawIndexImage(GLsizei width, GLsizei height, GLenum type, const void* pixels);
    // glCopyPixels of GL_COLOR: the colours on screen, unchanged.
    void copyColours(GLint x, GLint y, GLsizei width, GLsizei height);

private:
    IndexEmulation() = default;
    void applyClearColor();
    void uploadRange(int first, int count);

    Colormap map_;
    float clearIndex_ = 0;
    GLuint program_ = 0, texture_ = 0;
    GLint rasterLocation_ = -1, rasterIndexLocation_ = -1;
    RasterSource rasterSource_ = RasterSource::Geometry;
    GLenum materialUnit_ = 0, indexUnit_ = 0, mapUnit_ = 0;
};

// The format the backend is asked for: colour-index requests become RGBA,
// and accumulation buffers are not asked for where the toolkit emulates them.
PixelFormatRequest emulatedFormat(PixelFormatRequest format);

// The emulation of the window whose context is current, or null.
IndexEmulation* currentIndexEmulation();

// Raster drawing in the current context: in a colour-index window the raster
// fragments take the source while the scope lasts.
class RasterScope {
public:
    explicit RasterScope(RasterSource source) : emulation_(currentIndexEmulation()) {
        if (emulation_ && !emulation_->beginRaster(source))
            emulation_ = nullptr;
    }
    ~RasterScope() {
        if (emulation_)
            emulation_->endRaster();
    }
    RasterScope(const RasterScope&) = delete;
    RasterScope& operator=(const RasterScope&) = delete;

private:
    IndexEmulation* emulation_;
};

}  // namespace qw
