// What a window's GL context offers the solids: its kind and the entry
// points beyond OpenGL 1.1, fetched through the backend.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace qw {

struct ContextGl {
    bool noFixedFunction = false;  // core profile or forward-compatible 3.1+
    bool hasBuffers = false;
    bool hasVertexArrays = false;  // vertex array objects
    bool hasGenericAttribs = false;
    GLint maxVertexAttribs = 0;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLBUFFERSUBDATAPROC bufferSubData = nullptr;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYPROC bindVertexArray = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC disableVertexAttribArray = nullptr;
};

// Reads the facts of the current context.
ContextGl loadContextGl();

// One integer of GL state, such as a binding.
inline GLint glInteger(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

}  // namespace qw
