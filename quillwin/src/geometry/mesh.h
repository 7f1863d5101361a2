// Meshes of the built-in solids: what each call's parameters describe and
// the triangles and edges built from them. Pure C++, no GL.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qw {

enum class Shape {
    Cube, Tetrahedron, Octahedron, Dodecahedron, Icosahedron, RhombicDodecahedron,
    Sphere, Cone, Cylinder, Torus, Sponge, Teapot, Teacup, Teaspoon,
};

// One parameter set; the same key always builds the same mesh. Unused fields
// stay zero so that keys compare by what matters.
struct MeshKey {
    Shape shape = Shape::Cube;
    double size = 0;    // edge, radius, base, inner radius, scale or tea-set size
    double size2 = 0;   // height or outer radius
    int count1 = 0;     // slices, sides or sponge levels
    int count2 = 0;     // stacks or rings
    double offset[3] = {0, 0, 0};
    bool normals = false;  // the normal lines of this mesh instead of the mesh
    auto operator<=>(const MeshKey&) const = default;
};

inline MeshKey makeMeshKey(Shape shape, double size = 0, double size2 = 0, int count1 = 0, int count2 = 0) {
    MeshKey k;
    k.shape = shape;
    k.size = size;
    k.size2 = size2;
    k.count1 = count1;
    k.count2 = count2;
    return k;
}

struct Vertex {
    float position[3];
    float normal[3];
    float texCoord[2];
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> triangles;  // three indices each
    std::vector<uint32_t> lines;      // two indices each: the wire form
    // When not 0, the first stripVertices vertices form one triangle strip
    // that draws the same triangles as `triangles`: a draw of consecutive
    // vertices costs a software renderer less than an indexed one.
    uint32_t stripVertices = 0;
    float radius = 0;                 // from the centre of the bounding box
    size_t bytes() const {
        return vertices.size() * sizeof(Vertex) + (triangles.size() + lines.size()) * sizeof(uint32_t);
    }
};

// Meshes above this many vertices are refused.
constexpr uint64_t kMaxMeshVertices = uint64_t(1) << 22;

// False for input that draws nothing: counts below the minimum, negative or
// non-finite sizes or offsets.
bool meshKeyValid(const MeshKey& key);
// The number of vertices the key's mesh will have, computed without
// overflow (saturating); only meaningful for a valid key.
uint64_t meshVertexCount(const MeshKey& key);
// Builds the mesh of a valid key within the vertex limit. With key.normals,
// the lines from each vertex of the mesh along its normal, a quarter of the
// mesh's radius long, as the mesh's wire form.
Mesh buildMesh(const MeshKey& key);
// The normal lines of a built mesh, as buildMesh makes them.
Mesh normalLines(const Mesh& solid);

}  // namespace qw
