// Helpers shared by the solid generators.
#pragma once

#include <cmath>
#include <cstdint>
#include <set>
#include <array>

#include "geometry/mesh.h"

namespace qw {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
// The unit vector along a, or fallback when a has no direction.
inline Vec3 normalized(Vec3 a, Vec3 fallback = {0, 0, 1}) {
    double len = length(a);
    return len > 0 && std::isfinite(len) ? a * (1.0 / len) : fallback;
}

class MeshBuilder {
public:
    explicit MeshBuilder(Mesh& mesh) : mesh_(mesh) {}

    uint32_t vertex(Vec3 p, Vec3 n, double s = 0, double t = 0) {
        mesh_.vertices.push_back({{float(p.x), float(p.y), float(p.z)},
                                  {float(n.x), float(n.y), float(n.z)},
                                  {float(s), float(t)}});
        return uint32_t(mesh_.vertices.size() - 1);
    }
    uint32_t vertexCount() const { return uint32_t(mesh_.vertices.size()); }
    void triangle(uint32_t a, uint32_t b, uint32_t c) { mesh_.triangles.insert(mesh_.triangles.end(), {a, b, c}); }
    void line(uint32_t a, uint32_t b) { mesh_.lines.insert(mesh_.lines.end(), {a, b}); }

    // A flat convex polygon, corners counter-clockwise around n: a fan of
    // triangles, and its outline as wire edges, each edge once per group.
    void flatPolygon(const Vec3* corners, int count, Vec3 n);
    // Edges already drawn are remembered until the next group begins.
    void beginGroup() { edges_.clear(); }

private:
    Mesh& mesh_;
    std::set<std::array<float, 6>> edges_;
};

// A grid of rows x cols quads as one triangle strip, the first thing in its
// mesh: row r runs corner(r, 0), corner(r + 1, 0), corner(r, 1), ..., and
// rows are joined by repeating a vertex at each end. The first triangle,
// corner (0,0), (1,0), (0,1), must be counter-clockwise seen from outside.
// The strip's triangles of non-zero area go into mesh.triangles too.
struct GridCorner {
    Vec3 position, normal;
    double s, t;
};
class GridStrip {
public:
    template <class Corner>
    GridStrip(MeshBuilder& b, Mesh& mesh, int rows, int cols, Corner corner) : rows_(rows), cols_(cols) {
        for (int r = 0; r < rows; ++r) {
            if (r > 0) {
                emit(b, corner(r, cols));
                emit(b, corner(r, 0));
            }
            for (int k = 0; k <= cols; ++k) {
                emit(b, corner(r, k));
                emit(b, corner(r + 1, k));
            }
        }
        mesh.stripVertices = b.vertexCount();
        listTriangles(b, mesh);
    }
    // The index of one vertex at corner (i, j), for the wire form.
    uint32_t at(int i, int j) const {
        int r = i < rows_ ? i : rows_ - 1;
        return uint32_t(r) * rowLength() + 2 * uint32_t(j) + (i < rows_ ? 0 : 1);
    }
    static uint64_t vertexCount(int rows, int cols) {
        return uint64_t(rows) * (2 * (uint64_t(cols) + 1) + 2) - 2;
    }

private:
    uint32_t rowLength() const { return 2 * (uint32_t(cols_) + 1) + 2; }
    // Row r > 0 starts with its two joining vertices.
    static void emit(MeshBuilder& b, const GridCorner& c) { b.vertex(c.position, c.normal, c.s, c.t); }
    void listTriangles(MeshBuilder& b, Mesh& mesh);
    int rows_, cols_;
};

// Sets the mesh's radius from its vertices.
void computeRadius(Mesh& mesh);

// Generators, one per family; each takes a valid key.
void buildPolyhedron(const MeshKey& key, Mesh& mesh);  // cube and the five polyhedra
void buildSponge(const MeshKey& key, Mesh& mesh);
void buildSphere(const MeshKey& key, Mesh& mesh);
void buildCone(const MeshKey& key, Mesh& mesh);
void buildCylinder(const MeshKey& key, Mesh& mesh);
void buildTorus(const MeshKey& key, Mesh& mesh);
void buildTeaset(const MeshKey& key, Mesh& mesh);
uint64_t teasetVertexCount(Shape shape);

}  // namespace qw
