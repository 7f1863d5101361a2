// The cube, the five polyhedra and the Sierpinski sponge: flat faces, each
// with its own vertices so that every face has its own normal.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/mesh_builder.h"

namespace qw {

namespace {

const double kPhi = (1 + std::sqrt(5.0)) / 2;

// Every sign combination of v, without repeats where a component is zero.
void addSigned(std::vector<Vec3>& out, Vec3 v) {
    for (int s = 0; s < 8; ++s) {
        Vec3 p{s & 1 ? -v.x : v.x, s & 2 ? -v.y : v.y, s & 4 ? -v.z : v.z};
        bool seen = false;
        for (const Vec3& q : out)
            seen = seen || (q.x == p.x && q.y == p.y && q.z == p.z);
        if (!seen)
            out.push_back(p);
    }
}

// v and its two cyclic permutations, with every sign combination.
void addCyclicSigned(std::vector<Vec3>& out, Vec3 v) {
    addSigned(out, v);
    addSigned(out, {v.z, v.x, v.y});
    addSigned(out, {v.y, v.z, v.x});
}

// A convex solid centred at the origin from its corners and the outward
// directions of its faces: a face is the set of corners furthest along its
// direction, put in counter-clockwise order around it.
void convexSolid(MeshBuilder& b, const std::vector<Vec3>& corners, const std::vector<Vec3>& faceDirections) {
    b.beginGroup();
    for (Vec3 dir : faceDirections) {
        Vec3 n = normalized(dir);
        double best = -INFINITY;
        for (const Vec3& c : corners)
            best = std::max(best, dot(c, n));
        std::vector<Vec3> face;
        for (const Vec3& c : corners)
            if (dot(c, n) > best - 1e-9)
                face.push_back(c);
        Vec3 centre;
        for (const Vec3& c : face)
            centre = centre + c * (1.0 / face.size());
        Vec3 u = normalized(face[0] - centre);
        Vec3 w = cross(n, u);
        auto angle = [&](const Vec3& p) { return std::atan2(dot(p - centre, w), dot(p - centre, u)); };
        std::sort(face.begin(), face.end(), [&](const Vec3& a, const Vec3& c) { return angle(a) < angle(c); });
        b.flatPolygon(face.data(), int(face.size()), n);
    }
}

const Vec3 kTetrahedron[4] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};

// One tetrahedron: each face lies opposite a corner and faces away from it.
void tetrahedron(MeshBuilder& b, const Vec3 c[4]) {
    b.beginGroup();
    Vec3 centre = (c[0] + c[1] + c[2] + c[3]) * 0.25;
    for (int k = 0; k < 4; ++k) {
        Vec3 face[3] = {c[(k + 1) % 4], c[(k + 2) % 4], c[(k + 3) % 4]};
        Vec3 n = normalized(centre - c[k]);
        if (dot(cross(face[1] - face[0], face[2] - face[0]), n) < 0)
            std::swap(face[1], face[2]);
        b.flatPolygon(face, 3, n);
    }
}

void sponge(MeshBuilder& b, const Vec3 c[4], int levels) {
    if (levels == 0) {
        tetrahedron(b, c);
        return;
    }
    for (int k = 0; k < 4; ++k) {
        Vec3 half[4];
        for (int j = 0; j < 4; ++j)
            half[j] = (c[k] + c[j]) * 0.5;
        sponge(b, half, levels - 1);
    }
}

}  // namespace

void buildPolyhedron(const MeshKey& key, Mesh& mesh) {
    MeshBuilder b(mesh);
    std::vector<Vec3> corners, faces;
    switch (key.shape) {
    case Shape::Cube: {
        double h = key.size / 2;
        addSigned(corners, {h, h, h});
        addCyclicSigned(faces, {1, 0, 0});
        break;
    }
    case Shape::Tetrahedron:
        corners.assign(kTetrahedron, kTetrahedron + 4);
        for (const Vec3& c : kTetrahedron)
            faces.push_back(c * -1.0);
        break;
    case Shape::Octahedron:
        addCyclicSigned(corners, {1, 0, 0});
        addSigned(faces, {1, 1, 1});
        break;
    case Shape::Dodecahedron:
        addSigned(corners, {1, 1, 1});
        addCyclicSigned(corners, {0, 1 / kPhi, kPhi});
        addCyclicSigned(faces, {0, kPhi, 1});
        break;
    case Shape::Icosahedron: {
        double s = 1 / std::sqrt(1 + kPhi * kPhi);
        addCyclicSigned(corners, {0, s, kPhi * s});
        addSigned(faces, {1, 1, 1});
        addCyclicSigned(faces, {0, kPhi, 1 / kPhi});
        break;
    }
    case Shape::RhombicDodecahedron:
        addCyclicSigned(corners, {1, 0, 0});
        addSigned(corners, {0.5, 0.5, 0.5});
        addCyclicSigned(faces, {1, 1, 0});
        break;
    default:
        return;
    }
    convexSolid(b, corners, faces);
}

void buildSponge(const MeshKey& key, Mesh& mesh) {
    MeshBuilder b(mesh);
    Vec3 offset{key.offset[0], key.offset[1], key.offset[2]};
    Vec3 c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = offset + kTetrahedron[k] * (key.size / std::sqrt(3.0));
    size_t tetrahedra = size_t(1) << (2 * key.count1);
    mesh.vertices.reserve(tetrahedra * 12);
    mesh.triangles.reserve(tetrahedra * 12);
    mesh.lines.reserve(tetrahedra * 12);
    sponge(b, c, key.count1);
}

}  // namespace qw
