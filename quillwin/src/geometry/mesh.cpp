/*
 * Turns a MeshKey into triangles and wire edges. A key has to pass meshKeyValid before
 * meshVertexCount means anything, and both checks come before buildMesh, which picks the shape's
 * generator and measures the radius once all vertices exist. A key asking for normals builds the
 * plain mesh first and passes it to normalLines, which scales its lines by that radius. Two steps
 * the generators share are here too: flatPolygon for flat faces and listTriangles for strips.
 */
#include "geometry/mesh.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh_builder.h"

namespace qw {

namespace {

// isfinite rejects NaN and infinities; zero passes, so a solid may collapse to a point or a disc.
bool validSize(double v) { return std::isfinite(v) && v >= 0; }

// (a + 1) * (b + 1) with a, b >= 0, in 64 bits: ints cannot overflow it.
uint64_t gridCount(int a, int b) { return (uint64_t(a) + 1) * (uint64_t(b) + 1); }

}  // namespace

bool meshKeyValid(const MeshKey& key) {
    const MeshKey& k = key;
    switch (k.shape) {
    case Shape::Tetrahedron: case Shape::Octahedron: case Shape::Dodecahedron:
    case Shape::Icosahedron: case Shape::RhombicDodecahedron:
        // These are built from fixed corners and read no size, so there is nothing to check.
        return true;
    case Shape::Cube: case Shape::Teapot: case Shape::Teacup: case Shape::Teaspoon:
        return validSize(k.size);
    case Shape::Sphere:
        return validSize(k.size) && k.count1 >= 2 && k.count2 >= 1;
    case Shape::Cone: case Shape::Cylinder:
        return validSize(k.size) && validSize(k.size2) && k.count1 >= 2 && k.count2 >= 1;
    case Shape::Torus:
        return validSize(k.size) && validSize(k.size2) && k.count1 >= 2 && k.count2 >= 2;
    case Shape::Sponge:
        return validSize(k.size) && k.count1 >= 0 && std::isfinite(k.offset[0]) &&
               std::isfinite(k.offset[1]) && std::isfinite(k.offset[2]);
    }
    return false;
}

uint64_t meshVertexCount(const MeshKey& key) {
    const MeshKey& k = key;
    uint64_t count = 0;
    switch (k.shape) {
    case Shape::Tetrahedron: count = 4 * 3; break;
    case Shape::Cube: count = 6 * 4; break;
    case Shape::Octahedron: count = 8 * 3; break;
    case Shape::Dodecahedron: count = 12 * 5; break;
    case Shape::Icosahedron: count = 20 * 3; break;
    case Shape::RhombicDodecahedron: count = 12 * 4; break;
    // The strip repeats vertices: 2 stacks of 4 slices give 2 * (2 * 5 + 2) - 2 = 22.
    case Shape::Sphere: count = GridStrip::vertexCount(k.count2, k.count1); break;
    case Shape::Cone:  // side grid, then the base disc's rim and centre
        // With 4 slices and 1 stack: 10 on the side, 5 on the rim, whose first point is repeated,
        // and 1 centre make 16.
        count = gridCount(k.count1, k.count2) + uint64_t(k.count1) + 2;
        break;
    case Shape::Cylinder:
        count = gridCount(k.count1, k.count2) + 2 * (uint64_t(k.count1) + 2);
        break;
    case Shape::Torus: count = GridStrip::vertexCount(k.count2, k.count1); break;
    case Shape::Sponge:
        // 4^levels tetrahedra of 12 vertices; past 20 levels, saturate.
        count = k.count1 > 20 ? UINT64_MAX : uint64_t(12) << (2 * k.count1);
        break;
    case Shape::Teapot: case Shape::Teacup: case Shape::Teaspoon:
        count = teasetVertexCount(k.shape);
        break;
    }
    // Normal lines take two vertices for each one of the solid. For strips this is an upper bound,
    // as normalLines skips repeats. A saturated count is left alone because doubling it would
    // wrap.
    if (k.normals && count <= UINT64_MAX / 2)
        count *= 2;
    return count;
}

void MeshBuilder::flatPolygon(const Vec3* corners, int count, Vec3 n) {
    uint32_t first = uint32_t(mesh_.vertices.size());
    for (int i = 0; i < count; ++i)
        vertex(corners[i], n);
    // The fan relies on convexity: 5 corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4), counted from
    // first.
    for (int i = 1; i + 1 < count; ++i)
        triangle(first, first + i, first + i + 1);
    for (int i = 0; i < count; ++i) {
        const float* a = mesh_.vertices[first + i].position;
        const float* b = mesh_.vertices[first + (i + 1) % count].position;
        std::array<float, 6> e{a[0], a[1], a[2], b[0], b[1], b[2]};
        std::array<float, 6> reversed{b[0], b[1], b[2], a[0], a[1], a[2]};
        // Neighbouring faces run their shared edge in opposite directions, so both orders are
        // looked up. Positions are compared, not indices, because each face has its own vertices.
        if (edges_.count(e) || edges_.count(reversed))
            continue;
        edges_.insert(e);
        line(first + i, first + (i + 1) % count);
    }
}

void GridStrip::listTriangles(MeshBuilder& b, Mesh& mesh) {
    auto same = [&](uint32_t p, uint32_t q) {
        const float* a = mesh.vertices[p].position;
        const float* c = mesh.vertices[q].position;
        return a[0] == c[0] && a[1] == c[1] && a[2] == c[2];
    };
    // Adding 2 to k, rather than subtracting it from the unsigned count, keeps an empty strip from
    // wrapping. The swap for odd k keeps the winding: k = 1 gives (2, 1, 3).
    for (uint32_t k = 0; k + 2 < mesh.stripVertices; ++k) {
        // Every other triangle of a strip runs the other way round.
        uint32_t p = k % 2 ? k + 1 : k, q = k % 2 ? k : k + 1, r = k + 2;
        // Row joins and sphere poles make triangles with two equal corners, which are left out
        // here.
        if (!same(p, q) && !same(q, r) && !same(p, r))
            b.triangle(p, q, r);
    }
}

void computeRadius(Mesh& mesh) {
    if (mesh.vertices.empty())
        return;
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i)
        lo[i] = hi[i] = mesh.vertices[0].position[i];
    for (const Vertex& v : mesh.vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v.position[i]);
            hi[i] = std::max(hi[i], v.position[i]);
        }
    // The box centre is used because a cone or an offset sponge is not centred on the origin.
    Vec3 centre{(lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5, (lo[2] + hi[2]) * 0.5};
    double r = 0;
    for (const Vertex& v : mesh.vertices)
        r = std::max(r, length(Vec3{v.position[0], v.position[1], v.position[2]} - centre));
    mesh.radius = float(r);
}

Mesh normalLines(const Mesh& solid) {
    Mesh m;
    m.vertices.reserve(solid.vertices.size() * 2);
    m.lines.reserve(solid.vertices.size() * 2);
    const float len = solid.radius * 0.25f;
    // A strip repeats its vertices; one line for each is enough.
    std::set<std::array<float, 6>> seen;
    for (const Vertex& v : solid.vertices) {
        if (solid.stripVertices &&
            !seen.insert({v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2]})
                 .second)
            continue;
        Vertex tip = v;
        for (int i = 0; i < 3; ++i)
            tip.position[i] += v.normal[i] * len;
        m.vertices.push_back(v);
        m.vertices.push_back(tip);
        uint32_t at = uint32_t(m.vertices.size() - 2);
        m.lines.insert(m.lines.end(), {at, at + 1});
    }
    m.radius = solid.radius;
    return m;
}

Mesh buildMesh(const MeshKey& key) {
    Mesh mesh;
    if (key.normals) {
        // Clearing the flag ends the recursion after one level, and that inner call sets the
        // radius normalLines needs.
        MeshKey base = key;
        base.normals = false;
        return normalLines(buildMesh(base));
    }
    switch (key.shape) {
    case Shape::Cube: case Shape::Tetrahedron: case Shape::Octahedron:
    case Shape::Dodecahedron: case Shape::Icosahedron: case Shape::RhombicDodecahedron:
        buildPolyhedron(key, mesh);
        break;
    case Shape::Sponge: buildSponge(key, mesh); break;
    case Shape::Sphere: buildSphere(key, mesh); break;
    case Shape::Cone: buildCone(key, mesh); break;
    case Shape::Cylinder: buildCylinder(key, mesh); break;
    case Shape::Torus: buildTorus(key, mesh); break;
    case Shape::Teapot: case Shape::Teacup: case Shape::Teaspoon:
        buildTeaset(key, mesh);
        break;
    }
    computeRadius(mesh);
    return mesh;
}

}  // namespace qw
