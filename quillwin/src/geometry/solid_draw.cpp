#include "geometry/solid_draw.h"

#include <cstdint>
#include <map>
#include <memory>

#include "core/dispatch.h"
#include "core/report.h"
#include "core/windows.h"
#include "geometry/client_arrays.h"
#include "geometry/context_gl.h"
#include "geometry/lru_cache.h"
#include "geometry/mesh_cache.h"

namespace qw {

namespace {

// Which arrays feed the mesh: the fixed-function ones while coord is -1,
// else the generic attributes at the locations that are not -1.
struct Feed {
    int coord = -1, normal = -1, texCoord = -1;
    bool operator==(const Feed&) const = default;
};

struct ArraySetup {
    GLuint vao = 0;
    Feed feed;
    bool configured = false;
};

// One mesh's copy in a window's context, drawn through its own vertex
// array object so that a draw only binds it.
struct GpuMesh {
    GLuint vertexBuffer = 0, indexBuffer = 0;
    ArraySetup arrays;
    GLsizei triangleIndices = 0, lineIndices = 0;  // triangles only where there is no strip
    GLsizei stripVertices = 0;
};

struct WindowSolids {
    ContextGl gl;
    LruCache<MeshKey, GpuMesh> meshes{kMeshCacheBytes, kMeshCacheEntries};
};

// Per window, by id. Never destroyed: nothing here may run GL from a static
// destructor, and windows drop their entries when they close.
std::map<int, std::unique_ptr<WindowSolids>>& windowSolids() {
    static auto* m = new std::map<int, std::unique_ptr<WindowSolids>>;
    return *m;
}

// base + offset where base may be null (offsets into a bound buffer).
const char* offsetOf(const char* base, size_t offset) {
    return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(base) + offset);
}

void disableArrays(const ContextGl& gl, const Feed& f) {
    if (f.coord < 0) {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        return;
    }
    for (int loc : {f.coord, f.normal, f.texCoord})
        if (loc >= 0)
            gl.disableVertexAttribArray(GLuint(loc));
}

// Points the arrays of `f` at interleaved vertices at `base` (an offset
// into the bound array buffer, or client memory) and enables them.
void pointArrays(const ContextGl& gl, const Feed& f, const char* base) {
    const GLsizei stride = sizeof(Vertex);
    const char* position = offsetOf(base, offsetof(Vertex, position));
    const char* normal = offsetOf(base, offsetof(Vertex, normal));
    const char* texCoord = offsetOf(base, offsetof(Vertex, texCoord));
    if (f.coord < 0) {
        glVertexPointer(3, GL_FLOAT, stride, position);
        glNormalPointer(GL_FLOAT, stride, normal);
        glTexCoordPointer(2, GL_FLOAT, stride, texCoord);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        return;
    }
    const struct { int loc; GLint size; const char* at; } attribs[] = {
        {f.coord, 3, position}, {f.normal, 3, normal}, {f.texCoord, 2, texCoord}};
    for (const auto& a : attribs)
        if (a.loc >= 0) {
            gl.vertexAttribPointer(GLuint(a.loc), a.size, GL_FLOAT, GL_FALSE, stride, a.at);
            gl.enableVertexAttribArray(GLuint(a.loc));
        }
}

// Sets up a vertex array object (bound) for `f`, replacing what it fed.
void configure(const ContextGl& gl, ArraySetup& setup, const Feed& f, const char* base) {
    if (setup.configured)
        disableArrays(gl, setup.feed);
    pointArrays(gl, f, base);
    setup.feed = f;
    setup.configured = true;
}

void releaseGpuMesh(const ContextGl& gl, GpuMesh& m) {
    gl.deleteVertexArrays(1, &m.arrays.vao);
    GLuint buffers[2] = {m.vertexBuffer, m.indexBuffer};
    gl.deleteBuffers(2, buffers);
}

// Copies a mesh into buffers, with its vertex array object. Called with
// that object's binding saved by the caller.
GpuMesh upload(const ContextGl& gl, const Mesh& mesh) {
    GpuMesh m;
    gl.genVertexArrays(1, &m.arrays.vao);
    gl.bindVertexArray(m.arrays.vao);
    GLuint buffers[2];
    gl.genBuffers(2, buffers);
    m.vertexBuffer = buffers[0];
    m.indexBuffer = buffers[1];
    m.stripVertices = GLsizei(mesh.stripVertices);
    m.triangleIndices = mesh.stripVertices ? 0 : GLsizei(mesh.triangles.size());
    m.lineIndices = GLsizei(mesh.lines.size());
    GLint arrayBuffer = glInteger(GL_ARRAY_BUFFER_BINDING);
    gl.bindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    gl.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
                  GL_STATIC_DRAW);
    gl.bindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    // The index buffer's binding belongs to the vertex array object.
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    const size_t triangleBytes = size_t(m.triangleIndices) * sizeof(uint32_t);
    const size_t lineBytes = mesh.lines.size() * sizeof(uint32_t);
    gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangleBytes + lineBytes), nullptr, GL_STATIC_DRAW);
    gl.bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(triangleBytes), mesh.triangles.data());
    gl.bufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(triangleBytes), GLsizeiptr(lineBytes), mesh.lines.data());
    return m;
}

// The solid form as a strip of consecutive vertices or as indexed
// triangles; the wire form as indexed lines after those triangles.
struct DrawRange {
    GLenum mode;
    GLsizei count;
    size_t firstIndex;
    bool indexed;
};

DrawRange rangeOf(SolidForm form, GLsizei stripVertices, GLsizei triangleIndices, GLsizei lineIndices) {
    if (form == SolidForm::Wire)
        return {GL_LINES, lineIndices, size_t(triangleIndices), true};
    if (stripVertices)
        return {GL_TRIANGLE_STRIP, stripVertices, 0, false};
    return {GL_TRIANGLES, triangleIndices, 0, true};
}

void draw(const DrawRange& r, const uint32_t* indices) {
    if (r.count <= 0)
        return;
    // Indices are client memory, or (null) offsets into the bound buffer.
    const uintptr_t at = reinterpret_cast<uintptr_t>(indices) + r.firstIndex * sizeof(uint32_t);
    if (r.indexed)
        glDrawElements(r.mode, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(at));
    else
        glDrawArrays(r.mode, 0, r.count);
}

// Draws through the mesh's own vertex array object, made on first use and
// kept while the cache holds it; a mesh too big to keep is uploaded for
// this draw only.
void drawFromBuffers(WindowSolids& ws, const MeshKey& key, const Mesh& mesh, SolidForm form, const Feed& feed) {
    const ContextGl& gl = ws.gl;
    const GLint vertexArray = glInteger(GL_VERTEX_ARRAY_BINDING);
    GpuMesh* m = ws.meshes.find(key);
    GpuMesh temporary;
    if (!m) {
        if (ws.meshes.fits(mesh.bytes()))
            m = &ws.meshes.insert(key, upload(gl, mesh), mesh.bytes(),
                                  [&gl](GpuMesh& old) { releaseGpuMesh(gl, old); });
        else
            m = &(temporary = upload(gl, mesh));
    }
    gl.bindVertexArray(m->arrays.vao);
    if (!m->arrays.configured || !(m->arrays.feed == feed)) {
        const GLint arrayBuffer = glInteger(GL_ARRAY_BUFFER_BINDING);
        gl.bindBuffer(GL_ARRAY_BUFFER, m->vertexBuffer);
        configure(gl, m->arrays, feed, nullptr);
        gl.bindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    }
    draw(rangeOf(form, m->stripVertices, m->triangleIndices, m->lineIndices), nullptr);  // offsets into the buffer
    gl.bindVertexArray(GLuint(vertexArray));
    if (m == &temporary)
        releaseGpuMesh(gl, temporary);
}

// Draws from client memory: what a display list being compiled needs (the
// list keeps its own copy, whatever becomes of our buffers), and all that a
// context without vertex array objects offers.
void drawFromMemory(WindowSolids& ws, const Mesh& mesh, SolidForm form, const Feed& feed) {
    ClientArraysScope scope(ws.gl);
    pointArrays(ws.gl, feed, reinterpret_cast<const char*>(mesh.vertices.data()));
    if (form == SolidForm::Wire)
        draw(rangeOf(form, 0, 0, GLsizei(mesh.lines.size())), mesh.lines.data());
    else
        draw(rangeOf(form, GLsizei(mesh.stripVertices), GLsizei(mesh.triangles.size()), 0), mesh.triangles.data());
}

// Frees a closing window's GL objects with its context current, then puts
// back the context that was current.
void dropWindowSolids(Window& w) {
    auto it = windowSolids().find(w.id);
    if (it == windowSolids().end())
        return;
    std::unique_ptr<WindowSolids> ws = std::move(it->second);
    windowSolids().erase(it);
    const int previous = contextWindow();
    if (previous != w.id && !backend().makeCurrent(w.native))
        return;  // the context goes with the window anyway
    const ContextGl& gl = ws->gl;
    ws->meshes.clear([&gl](GpuMesh& m) { releaseGpuMesh(gl, m); });
    if (previous == w.id)
        return;
    Window* before = findWindow(previous);
    backend().makeCurrent(before ? before->native : nullptr);
    markContextCurrent(before ? previous : 0);
}

WindowSolids& solidsOf(Window& w) {
    auto& slot = windowSolids()[w.id];
    if (!slot) {
        slot = std::make_unique<WindowSolids>();
        slot->gl = loadContextGl();
        setWindowTeardownHook(dropWindowSolids);
    }
    return *slot;
}

void drawMesh(WindowSolids& ws, const MeshKey& key, SolidForm form, const Feed& feed, bool compiling) {
    std::shared_ptr<const Mesh> mesh = meshFor(key);
    if (compiling || !ws.gl.hasVertexArrays)
        drawFromMemory(ws, *mesh, form, feed);
    else
        drawFromBuffers(ws, key, *mesh, form, feed);
}

}  // namespace

AttribLocations& attribLocations() {
    static AttribLocations locations;
    return locations;
}

const ContextGl& windowGl(Window& window) { return solidsOf(window).gl; }

bool coordFeed(const ContextGl& gl, const char* caller, bool& warned, int& coord) {
    coord = attribLocations().coord >= 0 && gl.hasGenericAttribs ? attribLocations().coord : -1;
    if (!gl.noFixedFunction || coord >= 0)
        return true;
    if (!warned)
        warning("%s: a core profile context has no fixed-function arrays; set the attribute locations "
                "with glutSetVertexAttribCoord3 (nothing drawn)", caller);
    warned = true;
    return false;
}

void drawSolid(Window& window, const MeshKey& key, SolidForm form, bool withNormals, const char* caller) {
    WindowSolids& ws = solidsOf(window);
    static bool warned = false;
    Feed feed;
    if (!coordFeed(ws.gl, caller, warned, feed.coord))
        return;
    if (feed.coord >= 0)
        feed = {feed.coord, attribLocations().normal, attribLocations().texCoord};
    const bool compiling = !ws.gl.noFixedFunction && glInteger(GL_LIST_INDEX) != 0;
    // Drawing with the normal and texture arrays enabled leaves the current
    // normal and texture coordinate undefined; put them back (not into a
    // display list, though). glTexCoord sets unit 0's, so only that one.
    GLfloat normal[3], texCoord[4];
    const bool keepCurrent = feed.coord < 0 && !compiling;
    const bool keepTexCoord = keepCurrent && glInteger(GL_ACTIVE_TEXTURE) == GL_TEXTURE0 &&
                              glInteger(GL_CLIENT_ACTIVE_TEXTURE) == GL_TEXTURE0;
    if (keepCurrent)
        glGetFloatv(GL_CURRENT_NORMAL, normal);
    if (keepTexCoord)
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
    drawMesh(ws, key, form, feed, compiling);
    if (withNormals) {
        MeshKey lines = key;
        lines.normals = true;
        drawMesh(ws, lines, SolidForm::Wire, feed, compiling);
    }
    if (keepCurrent)
        glNormal3fv(normal);
    if (keepTexCoord)
        glTexCoord4fv(texCoord);
}

}  // namespace qw
