// Accumulation buffers for windows whose framebuffer has none: a buffer of
// RGBA floats per window, filled from the read buffer with glReadPixels and
// returned to the draw buffers with glDrawPixels. Works on the GL context
// current when called; knows nothing of the window system.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "accum_ops.h"

namespace qw {

using GlProcLookup = void (*(*)(const char* name))();

// The bits per component that glutGet and glGet report for an emulated
// buffer: a fixed-point buffer's, which is what the values are kept to.
constexpr int kEmulatedAccumBits = 16;

// The largest buffer kept: 512 MiB of floats.
constexpr long long kMaxAccumPixels = 1LL << 25;

class AccumEmulation {
public:
    // Looks at the current context (its version, profile, extensions).
    explicit AccumEmulation(GlProcLookup lookup);
    ~AccumEmulation();
    AccumEmulation(const AccumEmulation&) = delete;
    AccumEmulation& operator=(const AccumEmulation&) = delete;

    // The window's size; the contents are lost (zeros) when it changes.
    void resize(int width, int height);
    // False in a context that has no accumulation buffers to speak of (core,
    // forward-compatible): glClear's accumulation bit is GL's to refuse there.
    bool available() const { return legacy_; }
    // glClear(GL_ACCUM_BUFFER_BIT): to GL's clear-accum value, inside the
    // scissor box.
    void clear();
    // glAccum. A bad op records GL_INVALID_ENUM, and a context that has no
    // glAccum (core, forward-compatible) or a bound framebuffer object
    // GL_INVALID_OPERATION, in GL's own error flag.
    void operate(GLenum op, GLfloat value);

private:
    bool framebufferObjectBound() const;
    bool holdsPixels() const;
    void load(AccumOp op, float value, const AccumRect& area);
    void giveBack(float value, const AccumRect& area);
    AccumRect area() const;
    template <typename Pixel, typename F>
    void eachRow(const AccumRect& a, std::vector<Pixel>& pixels, F f);

    PFNGLBINDBUFFERPROC bindBuffer_ = nullptr;
    PFNGLWINDOWPOS2IPROC windowPos2i_ = nullptr;
    PFNGLACTIVETEXTUREPROC activeTexture_ = nullptr;
    PFNGLUSEPROGRAMPROC useProgram_ = nullptr;
    bool legacy_ = true;          // the context has the fixed-function pipeline
    bool framebufferObjects_ = false;
    bool srgb_ = false, fragmentPrograms_ = false, rectangles_ = false;
    bool byteColours_ = false;    // 8 bits or fewer a channel: pixels travel as bytes
    int width_ = 0, height_ = 0;
    bool tooLarge_ = false;
    std::vector<float> accum_;    // RGBA, rows bottom-up as GL has them
    std::vector<float> scratch_;  // pixels on their way from or to GL
    std::vector<std::uint8_t> bytes_;
};

// Whether the backend's windows lack accumulation buffers and want them
// emulated; off unless a backend turns it on when it opens.
void setAccumEmulationOffered(bool offered);
bool accumEmulationOffered();
// How many emulated buffers exist: none means every routed call goes
// straight to GL.
int accumEmulationCount();

}  // namespace qw
