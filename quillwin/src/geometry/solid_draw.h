// Drawing the solids' meshes in the current window's context.
#pragma once

#include "core/state.h"
#include "geometry/context_gl.h"
#include "geometry/mesh.h"

namespace qw {

// Attribute locations named by glutSetVertexAttrib*; -1: not fed.
struct AttribLocations {
    int coord = -1, normal = -1, texCoord = -1;
};
AttribLocations& attribLocations();

// The facts of `window`'s context, which is current; read once and kept
// with the window's solids.
const ContextGl& windowGl(Window& window);

// Sets `coord` to the coordinate location to feed in `gl`'s context: the one
// glutSetVertexAttribCoord3 names, or -1 for the fixed-function arrays. A
// core profile without one draws nothing: false, warning once per `warned`.
bool coordFeed(const ContextGl& gl, const char* caller, bool& warned, int& coord);

enum class SolidForm { Solid, Wire };

// Draws the mesh of a valid key within the vertex limit in `window`, whose
// context is current: triangles or edges, then the normal lines when
// `withNormals`. Leaves buffer and vertex-array bindings, client and
// attribute arrays and the current normal as they were.
void drawSolid(Window& window, const MeshKey& key, SolidForm form, bool withNormals, const char* caller);

}  // namespace qw
