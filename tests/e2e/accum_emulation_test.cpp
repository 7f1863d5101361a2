// The emulated accumulation buffer against GL's own: the same drawing and
// accumulation steps on a GLX pbuffer that has real accumulation bits (on a
// bare X server) and, through the emulation, on an EGL surfaceless pbuffer
// that has none. The pictures read back must agree.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/accum_emulation.h"
#include "accum_pbuffers.h"
#include "harness.h"

namespace {

// Side in pixels of both pbuffers, the viewport and the renderbuffer, so one picture size serves
// all comparisons.
constexpr int kSize = 64;

// The accumulation calls of one side.
struct Accum {
    std::function<void(GLenum, GLfloat)> op;
    std::function<void()> clear;  // glClear(GL_ACCUM_BUFFER_BIT)
};

using qw::test::glProc;

// A picture with every channel varying: a colour gradient across, a
// half-transparent band, a shape offset by (dx, dy).
void drawScene(float dx = 0, float dy = 0) {
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, so the vertices below and the scissor rectangles of the cases share
    // the same coordinates.
    glOrtho(0, kSize, 0, kSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Set on each call because the cases leave other clear colours behind. It shows above the
    // quad, which covers only the lower half.
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glColor4f(1, 0, 0, 1);
    glVertex2f(0, 0);
    glColor4f(0, 1, 0, 0.5f);
    glVertex2f(kSize, 0);
    glColor4f(0, 0, 1, 0);
    glVertex2f(kSize, kSize / 2.0f);
    glColor4f(1, 1, 1, 1);
    glVertex2f(0, kSize / 2.0f);
    glEnd();
    glColor4f(0.9f, 0.8f, 0.1f, 0.7f);
    glBegin(GL_TRIANGLES);
    glVertex2f(10 + dx, 20 + dy);
    glVertex2f(50 + dx, 30 + dy);
    glVertex2f(30 + dx, 60 + dy);
    glEnd();
}

std::string rgba(const GLubyte* p) {
    return std::to_string(p[0]) + "/" + std::to_string(p[1]) + "/" + std::to_string(p[2]) + "/" + std::to_string(p[3]);
}

// Reads the context that is current, so the caller picks the side first with useGolden() or
// useEmulated().
std::vector<GLubyte> readBack() {
    glFinish();
    std::vector<GLubyte> pixels(kSize * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// How many pixels have a channel that differs by more than one step of 8
// bits, and the first of them.
std::string differing(const std::vector<GLubyte>& a, const std::vector<GLubyte>& b) {
    // Walks both pictures by the size of a, so b must be at least as long; readBack() gives both
    // the same size.
    int count = 0;
    std::string first;
    for (std::size_t i = 0; i < a.size(); i += 4)
        for (std::size_t k = 0; k < 4; ++k)
            if (std::abs(int(a[i + k]) - int(b[i + k])) > 1) {
                // Only the first bad pixel is described. For i = 532 the pixel index is 133, which
                // is (5,2) at 64 pixels a row, counted from the bottom.
                if (count++ == 0)
                    first = " first at (" + std::to_string(i / 4 % kSize) + "," + std::to_string(i / 4 / kSize) +
                            "): GL " + rgba(&a[i]) + ", emulated " + rgba(&b[i]);
                // Leaves the channel loop, so a pixel with several bad channels counts once.
                break;
            }
    return count ? std::to_string(count) + " pixels differ," + first : "";
}

class AccumEmulationTest : public ::testing::Test {
protected:
    // Declared first because golden needs its display; members are destroyed in reverse, so the
    // server outlives both pbuffers and the emulation.
    qw::test::XServer x{qw::test::XServer::Options{.width = 320, .height = 240, .windowManager = false}};
    qw::test::GlxAccumPbuffer golden{x.display(), kSize, kSize};
    qw::test::EglPbuffer emulated{kSize, kSize};
    std::unique_ptr<qw::AccumEmulation> emulation;

    void SetUp() override {
        ASSERT_TRUE(useGolden()) << "no GLX pbuffer with accumulation bits";
        // Comes after the golden check so that the EGL context is the current one when the
        // emulation is created and sized below.
        ASSERT_TRUE(useEmulated()) << "no EGL surfaceless pbuffer";
        emulation = std::make_unique<qw::AccumEmulation>(glProc);
        emulation->resize(kSize, kSize);
    }
    void TearDown() override {
        // The emulation is destroyed with its own context current, so any GL calls it makes while
        // going away reach that context.
        if (useEmulated())
            emulation.reset();
    }
    bool useGolden() {
        // The other side lets go first, so a GLX and an EGL context are never both current on the
        // thread.
        emulated.release();
        return golden.makeCurrent();
    }
    bool useEmulated() {
        golden.release();
        return emulated.makeCurrent();
    }
    Accum goldenAccum() {
        // These lambdas hold no context and act on whichever is current, so useGolden() must come
        // before the steps.
        return {[](GLenum op, GLfloat v) { glAccum(op, v); }, [] { glClear(GL_ACCUM_BUFFER_BIT); }};
    }
    Accum emulatedAccum() {
        // A plain pointer, so the returned Accum must not be used after TearDown() resets the
        // emulation.
        qw::AccumEmulation* e = emulation.get();
        return {[e](GLenum op, GLfloat v) { e->operate(op, v); }, [e] { e->clear(); }};
    }
};

struct Sequence {
    const char* name;
    // Runs once per side. Plain GL calls go to the current context, and only the accumulation
    // calls differ through the argument.
    std::function<void(const Accum&)> steps;
};

TEST_F(AccumEmulationTest, PicturesMatchGlsOwnAccumulationBuffer) {
    // The cases share the two contexts, so state set by one carries into the next; each therefore
    // undoes what it enables or masks.
    const Sequence cases[] = {
        {"load then return",
         [](const Accum& a) {
             drawScene();
             a.op(GL_LOAD, 1.0f);
             glClearColor(0, 0, 0, 0);
             // Wipes the picture, so what is read back can only have come from the accumulation
             // buffer.
             glClear(GL_COLOR_BUFFER_BIT);
             a.op(GL_RETURN, 1.0f);
         }},
        {"four jittered passes",
         [](const Accum& a) {
             glClearAccum(0, 0, 0, 0);
             a.clear();
             // Two offsets within a pixel and two of whole pixels. The four weights of 0.25 add up
             // to 1, so unmoved areas keep their colour.
             const float jitter[4][2] = {{0.25f, 0.75f}, {0.75f, 0.25f}, {3.0f, 1.0f}, {-2.0f, 4.0f}};
             for (const auto& j : jitter) {
                 drawScene(j[0], j[1]);
                 a.op(GL_ACCUM, 0.25f);
             }
             a.op(GL_RETURN, 1.0f);
         }},
        {"mult and add",
         [](const Accum& a) {
             drawScene();
             a.op(GL_LOAD, 1.0f);
             // A channel of 1 becomes 0.5 and then 0.625; a channel of 0 ends at 0.125.
             a.op(GL_MULT, 0.5f);
             a.op(GL_ADD, 0.125f);
             a.op(GL_RETURN, 1.0f);
         }},
        {"return clamps to one and to zero",
         [](const Accum& a) {
             drawScene();
             a.op(GL_LOAD, 0.5f);
             // Dark channels go negative here: 0.1 loads as 0.05, becomes -0.2, and its return of
             // -0.6 is clamped to 0.
             a.op(GL_ADD, -0.25f);
             a.op(GL_RETURN, 3.0f);
         }},
        {"clear value and scissored clear",
         [](const Accum& a) {
             drawScene();
             a.op(GL_LOAD, 1.0f);
             glClearAccum(0.2f, 0.4f, 0.6f, 0.8f);
             glEnable(GL_SCISSOR_TEST);
             glScissor(8, 4, 30, 20);
             // Only x 8 to 37 and y 4 to 23 take the clear value; the return, made without the
             // scissor, shows it inside the loaded scene.
             a.clear();
             glDisable(GL_SCISSOR_TEST);
             a.op(GL_RETURN, 1.0f);
         }},
        {"scissor limits load and return",
         [](const Accum& a) {
             glClearAccum(0, 0, 0, 0);
             a.clear();
             drawScene();
             glEnable(GL_SCISSOR_TEST);
             glScissor(5, 10, 40, 30);
             a.op(GL_LOAD, 1.0f);
             // Overlaps the loaded area in x 20 to 44 and y 10 to 39. There the return brings back
             // the scene, elsewhere in this rectangle zeros over the white, and outside it the
             // drawn scene stays.
             glScissor(20, 0, 40, 50);
             glClearColor(1, 1, 1, 1);
             glClear(GL_COLOR_BUFFER_BIT);
             a.op(GL_RETURN, 1.0f);
             glDisable(GL_SCISSOR_TEST);
         }},
        {"return honours the colour mask",
         [](const Accum& a) {
             drawScene();
             a.op(GL_LOAD, 1.0f);
             drawScene(7, -5);
             // Red and blue come from the loaded scene, while green and alpha stay from the
             // shifted one.
             glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
             a.op(GL_RETURN, 1.0f);
             // The mask also applies to glClear, so leaving it set would spoil the next
             // drawScene().
             glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
         }},
        {"return ignores blending, depth, texturing and pixel transfer",
         [](const Accum& a) {
             drawScene();
             a.op(GL_LOAD, 0.75f);
             const GLubyte texel[4] = {0, 255, 0, 255};
             glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
             // The default filter needs mipmaps; without this the texture would be incomplete and
             // texturing would have no effect.
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
             glEnable(GL_TEXTURE_2D);
             glEnable(GL_BLEND);
             // Blending would add to the scene already there: a channel of 0.4 would give 0.7
             // instead of the 0.3 a return writes.
             glBlendFunc(GL_ONE, GL_ONE);
             glEnable(GL_DEPTH_TEST);
             glDepthFunc(GL_NEVER);
             glEnable(GL_ALPHA_TEST);
             // Both tests reject every fragment, so a return subject to them would leave the scene
             // at full strength, not three quarters.
             glAlphaFunc(GL_NEVER, 0);
             glPixelTransferf(GL_RED_SCALE, 0.25f);
             glPixelZoom(2.0f, 2.0f);
             // Scale, zoom and raster position would alter a return made with glDrawPixels under
             // the program's settings.
             glRasterPos2i(30, 30);
             a.op(GL_RETURN, 1.0f);
             glPixelZoom(1.0f, 1.0f);
             // Must be undone before readBack(), as glReadPixels applies the red scale too.
             glPixelTransferf(GL_RED_SCALE, 1.0f);
             glDisable(GL_ALPHA_TEST);
             glDisable(GL_DEPTH_TEST);
             glDisable(GL_BLEND);
             glDisable(GL_TEXTURE_2D);
         }},
    };
    for (const Sequence& c : cases) {
        ASSERT_TRUE(useGolden());
        c.steps(goldenAccum());
        const std::vector<GLubyte> expected = readBack();
        ASSERT_TRUE(useEmulated());
        c.steps(emulatedAccum());
        const std::vector<GLubyte> got = readBack();
        // An empty string means agreement; otherwise the failure message itself shows the count
        // and the first pixel.
        EXPECT_EQ(differing(expected, got), "") << c.name;
    }
}

// Runs f with a complete framebuffer object of its own bound.
void withFramebufferObject(const std::function<void()>& f) {
    auto gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(glProc("glGenFramebuffers"));
    auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(glProc("glBindFramebuffer"));
    auto remove = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(glProc("glDeleteFramebuffers"));
    auto genRb = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(glProc("glGenRenderbuffers"));
    auto bindRb = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(glProc("glBindRenderbuffer"));
    auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(glProc("glRenderbufferStorage"));
    auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(glProc("glFramebufferRenderbuffer"));
    auto removeRb = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(glProc("glDeleteRenderbuffers"));
    GLuint fbo = 0, colour = 0;
    genRb(1, &colour);
    bindRb(GL_RENDERBUFFER, colour);
    // A single colour attachment is enough for completeness, so an error in a case comes from the
    // accumulation call.
    storage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    gen(1, &fbo);
    bind(GL_FRAMEBUFFER, fbo);
    attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    f();
    // Back to the pbuffer's own framebuffer, which later cases need.
    bind(GL_FRAMEBUFFER, 0);
    remove(1, &fbo);
    removeRb(1, &colour);
}

TEST_F(AccumEmulationTest, ErrorsAndStateAsGlHasThem) {
    struct Case {
        const char* name;
        std::function<void(const Accum&)> steps;
        GLenum expected;
    } cases[] = {
        {"an unknown operation", [](const Accum& a) { a.op(GL_ADD + 100, 1.0f); }, GL_INVALID_ENUM},
        {"an operation with a framebuffer object bound",
         [](const Accum& a) { withFramebufferObject([&] { a.op(GL_LOAD, 1.0f); }); }, GL_INVALID_OPERATION},
        {"a clear with a framebuffer object bound", [](const Accum& a) { withFramebufferObject(a.clear); },
         GL_NO_ERROR},
    };
    for (const Case& c : cases) {
        for (bool isGolden : {true, false}) {
            ASSERT_TRUE(isGolden ? useGolden() : useEmulated());
            // An error left from earlier would be taken for this case's, so the flags are drained
            // first.
            while (glGetError() != GL_NO_ERROR) {
            }
            c.steps(isGolden ? goldenAccum() : emulatedAccum());
            EXPECT_EQ(glGetError(), c.expected) << c.name << (isGolden ? " (GL's own)" : " (emulated)");
        }
    }

    // The raster position and the pixel state the program set survive a return.
    ASSERT_TRUE(useEmulated());
    // Values other than GL's defaults of 4 and 1, so a return that reset them instead of restoring
    // them would show.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(2.0f, 3.0f);
    // Sets window coordinates directly, past the matrices and clipping, so exactly 17 and 9 can be
    // expected back.
    reinterpret_cast<PFNGLWINDOWPOS2IPROC>(glProc("glWindowPos2i"))(17, 9);
    emulation->operate(GL_RETURN, 1.0f);
    GLint alignment = 0;
    // The raster position is returned as four values, though only x and y are compared.
    GLfloat zoom = 0, raster[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetFloatv(GL_ZOOM_Y, &zoom);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    EXPECT_EQ(alignment, 1);
    EXPECT_EQ(zoom, 3.0f);
    EXPECT_EQ(raster[0], 17.0f);
    EXPECT_EQ(raster[1], 9.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
