// Benchmark of the emulated accumulation buffer.
//
// jitter: the classic antialiasing frame, 500x500: clear the accumulation
//         buffer, draw a lit scene ten times with a sub-pixel jitter and
//         GL_ACCUM 0.1 after each, then GL_RETURN 1 and glFinish. Once with
//         the toolkit's emulation on an EGL surfaceless pbuffer, once with
//         GL's own buffer on a GLX pbuffer of the X server. Rounds alternate
//         the sides; the first is dropped. Prints frames per second of each
//         and the median ratio.
//
// Usage: bench_accum [ROUNDS]  (default 11). Needs DISPLAY.
#include <GL/gl.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "accum_pbuffers.h"
#include "bench_clock.h"
#include "core/accum_emulation.h"

#define SIZE 500
#define PASSES 10
#define FRAMES 10

namespace {

void drawScene(float dx, float dy) {
    glViewport(0, 0, SIZE, SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1 - dx, 1 - dx, -1 - dy, 1 - dy, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.1f, 0.1f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 64; ++i) {
        float a = float(i) * 0.098f;
        glColor3f(0.5f + 0.5f * float(i % 2), float(i % 5) * 0.2f, 0.3f);
        glVertex2f(0, 0);
        glVertex2f(0.9f * std::cos(a), 0.9f * std::sin(a));
        glVertex2f(0.9f * std::cos(a + 0.05f), 0.9f * std::sin(a + 0.05f));
    }
    glEnd();
}

template <typename Accum, typename Clear>
double framesPerSecond(Accum accum, Clear clear) {
    const float jitter[PASSES][2] = {{0.0033f, 0.0027f}, {-0.0012f, 0.0008f}, {0.0021f, -0.0031f},
                                     {-0.0029f, -0.0017f}, {0.0005f, 0.0038f}, {0.0037f, -0.0004f},
                                     {-0.0036f, 0.0022f}, {0.0015f, 0.0011f}, {-0.0008f, -0.0035f},
                                     {0.0026f, 0.0019f}};
    const double start = nowSeconds();
    for (int f = 0; f < FRAMES; ++f) {
        clear();
        for (const auto& j : jitter) {
            drawScene(j[0], j[1]);
            accum(GL_ACCUM, 1.0f / PASSES);
        }
        accum(GL_RETURN, 1.0f);
        glFinish();
    }
    return FRAMES / (nowSeconds() - start);
}

// Counts the X errors of the GLX side (see accum_pbuffers.h) instead of
// ending the process.
int g_xErrors = 0;
int countXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 11;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "bench_accum: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(countXError);
    {
        qw::test::GlxAccumPbuffer real(dpy, SIZE, SIZE);
        qw::test::EglPbuffer emulated(SIZE, SIZE);
        if (!real.makeCurrent()) {
            fprintf(stderr, "bench_accum: no GLX pbuffer with accumulation bits\n");
            return 1;
        }
        real.release();
        if (!emulated.makeCurrent()) {
            fprintf(stderr, "bench_accum: no EGL surfaceless pbuffer\n");
            return 1;
        }
        auto emulation = std::make_unique<qw::AccumEmulation>(qw::test::glProc);
        emulation->resize(SIZE, SIZE);
        emulated.release();

        std::vector<double> realRates, emulatedRates, ratios;
        for (int r = 0; r < rounds; ++r) {
            double rates[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const bool emulatedSide = (k == 0) == (r % 2 == 0);
                if (emulatedSide) {
                    real.release();
                    emulated.makeCurrent();
                    rates[0] = framesPerSecond([&](GLenum op, GLfloat v) { emulation->operate(op, v); },
                                               [&] { emulation->clear(); });
                } else {
                    emulated.release();
                    real.makeCurrent();
                    rates[1] = framesPerSecond([](GLenum op, GLfloat v) { glAccum(op, v); },
                                               [] { glClear(GL_ACCUM_BUFFER_BIT); });
                }
            }
            if (r == 0)
                continue;  // warm-up
            emulatedRates.push_back(rates[0]);
            realRates.push_back(rates[1]);
            ratios.push_back(rates[0] / rates[1]);
        }
        emulated.makeCurrent();
        emulation.reset();
        emulated.release();
        printf("accum: emulated/GL's own %dx%d %d-pass jitter frames per second = %.2f "
               "(%.1f against %.1f, median of %zu paired rounds)\n",
               SIZE, SIZE, PASSES, median(ratios), median(emulatedRates), median(realRates), ratios.size());
    }
    XCloseDisplay(dpy);
    return 0;
}
