#include "geometry/stroke_draw.h"

#include <algorithm>

#include "geometry/client_arrays.h"
#include "geometry/solid_draw.h"

namespace qw {

namespace {

// Text is laid out and drawn this many bytes at a time, so a long string
// costs a bounded buffer.
constexpr size_t kChunkBytes = 256;

void drawStrips(const StrokeRun& run) {
    GLint first = 0;
    for (int n : run.strips) {
        glDrawArrays(GL_LINE_STRIP, first, n);
        first += n;
    }
}

void drawFixedFunction(const StrokeRun& run) {
    const StrokePoint* p = run.points.data();
    for (int n : run.strips) {
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k < n; ++k, ++p)
            glVertex2f(p->x, p->y);
        glEnd();
    }
}

// A compatibility context: client memory at vertex array object 0, which a
// display list being compiled copies.
void drawFromMemory(const ContextGl& gl, GLuint coord, const StrokeRun& run) {
    ClientArraysScope scope(gl);
    gl.vertexAttribPointer(coord, 2, GL_FLOAT, GL_FALSE, 0, run.points.data());
    gl.enableVertexAttribArray(coord);
    drawStrips(run);
}

// A core profile has neither client arrays nor vertex array object 0: a
// buffer and an object of our own for this draw.
void drawFromBuffer(const ContextGl& gl, GLuint coord, const StrokeRun& run) {
    if (!gl.hasVertexArrays)
        return;
    const GLint vertexArray = glInteger(GL_VERTEX_ARRAY_BINDING);
    const GLint arrayBuffer = glInteger(GL_ARRAY_BUFFER_BINDING);
    GLuint vao = 0, buffer = 0;
    gl.genVertexArrays(1, &vao);
    gl.bindVertexArray(vao);
    gl.genBuffers(1, &buffer);
    gl.bindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(run.points.size() * sizeof(StrokePoint)), run.points.data(),
                  GL_STREAM_DRAW);
    gl.vertexAttribPointer(coord, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl.enableVertexAttribArray(coord);
    drawStrips(run);
    gl.bindVertexArray(GLuint(vertexArray));
    gl.bindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    gl.deleteBuffers(1, &buffer);
    gl.deleteVertexArrays(1, &vao);
}

void translateModelview(float x, float y) {
    const GLint mode = glInteger(GL_MATRIX_MODE);
    if (mode != GL_MODELVIEW)
        glMatrixMode(GL_MODELVIEW);
    glTranslatef(x, y, 0);
    if (mode != GL_MODELVIEW)
        glMatrixMode(GLenum(mode));
}

}  // namespace

void drawStrokeText(Window& window, const StrokeFont& font, const unsigned char* text, size_t length,
                    const char* caller) {
    const ContextGl& gl = windowGl(window);
    static bool warned = false;
    int coord = -1;
    if (!coordFeed(gl, caller, warned, coord))
        return;
    float penX = 0, penY = 0;
    StrokeRun run;
    for (size_t at = 0; at < length; at += kChunkBytes) {
        run.points.clear();
        run.strips.clear();
        layoutStrokeText(font, text + at, std::min(kChunkBytes, length - at), 0, penX, penY, run);
        if (run.strips.empty())
            continue;
        if (coord < 0)
            drawFixedFunction(run);
        else if (gl.noFixedFunction)
            drawFromBuffer(gl, GLuint(coord), run);
        else
            drawFromMemory(gl, GLuint(coord), run);
    }
    if (!gl.noFixedFunction && (penX != 0 || penY != 0))
        translateModelview(penX, penY);
}

}  // namespace qw
