/*
 * Gives drawing code a clean client array state for the lifetime of a scope object, then puts the
 * program's state back.
 */
#include "geometry/client_arrays.h"

#include <initializer_list>

namespace qw {

ClientArraysScope::ClientArraysScope(const ContextGl& gl) : gl_(gl) {
    // Client arrays need vertex array object 0.
    if (gl.hasVertexArrays) {
        vertexArray_ = glInteger(GL_VERTEX_ARRAY_BINDING);
        gl.bindVertexArray(0);
    }
    if (gl.hasBuffers) {
        // Read after vertex array 0 is bound, because the element buffer binding belongs to the
        // vertex array object.
        arrayBuffer_ = glInteger(GL_ARRAY_BUFFER_BINDING);
        elementBuffer_ = glInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY,
                         GL_EDGE_FLAG_ARRAY})
        glDisableClientState(array);
    for (GLint a = 0; a < gl.maxVertexAttribs; ++a)
        gl.disableVertexAttribArray(GLuint(a));
    if (gl.hasBuffers) {
        gl.bindBuffer(GL_ARRAY_BUFFER, 0);
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

ClientArraysScope::~ClientArraysScope() {
    glPopClientAttrib();
    // Buffers go back while vertex array 0 is still bound; rebinding the program's vertex array
    // first would put elementBuffer_ into that object instead.
    if (gl_.hasBuffers) {
        gl_.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elementBuffer_));
        gl_.bindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer_));
    }
    if (gl_.hasVertexArrays)
        gl_.bindVertexArray(GLuint(vertexArray_));
}

}  // namespace qw
