// Colour-index windows, emulated on an RGBA one: the toolkit's fragment
// program looks the index up in the window's colour map. Lighting stays
// GL's: a fixed RGBA material whose diffuse and specular colours weigh the
// light's colours as colour-index lighting does, with the specular part
// kept apart (GL_SEPARATE_SPECULAR_COLOR), gives the fragment program the
// diffuse and specular intensities. The material's colour indexes and the
// current index travel as texture coordinates of two reserved units, so GL
// records them inside glBegin/glEnd and in display lists.
#pragma once

#include <memory>

#include <GL/gl.h>

#include "backend.h"
#include "color_index.h"

namespace qw {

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

private:
    IndexEmulation() = default;
    void applyClearColor();
    void uploadRange(int first, int count);

    Colormap map_;
    float clearIndex_ = 0;
    GLuint program_ = 0, texture_ = 0;
    GLenum materialUnit_ = 0, indexUnit_ = 0, mapUnit_ = 0;
};

// The format the backend is asked for: colour-index requests become RGBA.
PixelFormatRequest emulatedFormat(PixelFormatRequest format);

// The emulation of the window whose context is current, or null.
IndexEmulation* currentIndexEmulation();

}  // namespace qw
