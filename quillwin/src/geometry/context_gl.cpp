/*
 * Reads the current GL context's version, kind and entry points into one ContextGl, so the context
 * in question must be current first. Each has-flag needs its whole group of pointers non-null, and
 * vertex arrays also need buffers, so callers can test a flag instead of single pointers.
 */
#include "geometry/context_gl.h"

#include <cstdio>

#include "core/backend.h"

namespace qw {

namespace {

template <class Fn>
void fetch(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(backend().procAddress(name));
}

}  // namespace

ContextGl loadContextGl() {
    ContextGl gl;
    // 1.0 stands when there is no version string or it does not start with a number; both queries
    // below are then skipped.
    int major = 1, minor = 0;
    if (const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        std::sscanf(v, "%d.%d", &major, &minor);
    const int version = major * 10 + minor;
    if (version >= 32) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        gl.noFixedFunction = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    }
    // 3.1 has no profile mask, so there the forward-compatible flag alone decides; from 3.2 either
    // sign is enough.
    if (version >= 31) {
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        gl.noFixedFunction = gl.noFixedFunction || (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0;
    }
    fetch(gl.genBuffers, "glGenBuffers");
    fetch(gl.deleteBuffers, "glDeleteBuffers");
    fetch(gl.bindBuffer, "glBindBuffer");
    fetch(gl.bufferData, "glBufferData");
    fetch(gl.bufferSubData, "glBufferSubData");
    fetch(gl.genVertexArrays, "glGenVertexArrays");
    fetch(gl.deleteVertexArrays, "glDeleteVertexArrays");
    fetch(gl.bindVertexArray, "glBindVertexArray");
    fetch(gl.vertexAttribPointer, "glVertexAttribPointer");
    fetch(gl.enableVertexAttribArray, "glEnableVertexAttribArray");
    fetch(gl.disableVertexAttribArray, "glDisableVertexAttribArray");
    gl.hasBuffers = gl.genBuffers && gl.deleteBuffers && gl.bindBuffer && gl.bufferData && gl.bufferSubData;
    gl.hasVertexArrays = gl.hasBuffers && gl.genVertexArrays && gl.deleteVertexArrays && gl.bindVertexArray;
    gl.hasGenericAttribs = gl.vertexAttribPointer && gl.enableVertexAttribArray && gl.disableVertexAttribArray;
    if (gl.hasGenericAttribs)
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &gl.maxVertexAttribs);
    return gl;
}

}  // namespace qw
