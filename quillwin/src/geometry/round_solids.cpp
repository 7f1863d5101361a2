// Sphere, cone, cylinder and torus: grids of smooth-shaded quads (two
// triangles each), with flat discs closing the cone and cylinder.
#include <cmath>
#include <vector>

#include "geometry/mesh_builder.h"

namespace qw {

namespace {

// cos and sin of i/n of `turn` radians, i = 0..n. For a full turn the last
// entry repeats the first exactly, so seams weld.
struct AngleTable {
    std::vector<double> c, s;
    AngleTable(int n, double turn) : c(size_t(n) + 1), s(size_t(n) + 1) {
        for (int i = 0; i <= n; ++i) {
            double a = turn * i / n;
            c[i] = std::cos(a);
            s[i] = std::sin(a);
        }
        if (turn == 2 * M_PI) {
            c[n] = c[0];
            s[n] = s[0];
        }
    }
};

// A disc of radius r at height z facing up (+z) or down, flat normal.
void disc(MeshBuilder& b, const AngleTable& around, int slices, double r, double z, bool up) {
    Vec3 n{0, 0, up ? 1.0 : -1.0};
    uint32_t centre = b.vertex({0, 0, z}, n, 0.5, 0.5);
    uint32_t rim = centre + 1;
    for (int j = 0; j <= slices; ++j)
        b.vertex({r * around.c[j], r * around.s[j], z}, n, 0.5 + 0.5 * around.c[j], 0.5 + 0.5 * around.s[j]);
    for (int j = 0; j < slices; ++j) {
        if (up)
            b.triangle(centre, rim + j, rim + j + 1);
        else
            b.triangle(centre, rim + j + 1, rim + j);
    }
}

// The side of a cone or cylinder: rings from z = 0 to z = height, the
// radius going linearly from r0 to r1, the normal tilted by the slope.
// Its wire form: every ring of non-zero radius and a line along each slice.
void side(MeshBuilder& b, const AngleTable& around, int slices, int stacks, double r0, double r1, double height) {
    const uint32_t first = b.vertexCount();
    auto at = [&](int i, int j) { return first + uint32_t(i) * uint32_t(slices + 1) + uint32_t(j); };
    for (int i = 0; i <= stacks; ++i) {
        double t = double(i) / stacks;
        double r = r0 + (r1 - r0) * t;
        for (int j = 0; j <= slices; ++j) {
            Vec3 n = normalized({height * around.c[j], height * around.s[j], r0 - r1});
            b.vertex({r * around.c[j], r * around.s[j], height * t}, n, double(j) / slices, t);
        }
    }
    for (int i = 0; i < stacks; ++i) {
        bool apexAbove = i + 1 == stacks && r1 == 0;
        for (int j = 0; j < slices; ++j) {
            b.triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            if (!apexAbove)
                b.triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    }
    for (int i = 0; i <= stacks; ++i) {
        double r = r0 + (r1 - r0) * double(i) / stacks;
        if (r == 0)
            continue;
        for (int j = 0; j < slices; ++j)
            b.line(at(i, j), at(i, j + 1));
    }
    for (int j = 0; j < slices; ++j)
        for (int i = 0; i < stacks; ++i)
            b.line(at(i, j), at(i + 1, j));
}

}  // namespace

// Slices around z, stacks from the pole at +z to the one at -z, one strip
// per stack. The poles are repeated per slice (each with the same normal)
// so the texture wraps; the triangles that collapse there draw nothing.
void buildSphere(const MeshKey& key, Mesh& mesh) {
    MeshBuilder b(mesh);
    const double r = key.size;
    const int slices = key.count1, stacks = key.count2;
    AngleTable around(slices, 2 * M_PI), down(stacks, M_PI);
    down.s[stacks] = 0;  // the pole exactly on the axis
    down.c[stacks] = -1;
    GridStrip grid(b, mesh, stacks, slices, [&](int i, int j) {
        Vec3 n{down.s[i] * around.c[j], down.s[i] * around.s[j], down.c[i]};
        return GridCorner{n * r, n, double(j) / slices, 1.0 - double(i) / stacks};
    });
    for (int i = 1; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
            b.line(grid.at(i, j), grid.at(i, j + 1));
    for (int j = 0; j < slices; ++j)
        for (int i = 0; i < stacks; ++i)
            b.line(grid.at(i, j), grid.at(i + 1, j));
}

void buildCone(const MeshKey& key, Mesh& mesh) {
    MeshBuilder b(mesh);
    AngleTable around(key.count1, 2 * M_PI);
    side(b, around, key.count1, key.count2, key.size, 0, key.size2);
    disc(b, around, key.count1, key.size, 0, false);
}

void buildCylinder(const MeshKey& key, Mesh& mesh) {
    MeshBuilder b(mesh);
    AngleTable around(key.count1, 2 * M_PI);
    side(b, around, key.count1, key.count2, key.size, key.size, key.size2);
    disc(b, around, key.count1, key.size, 0, false);
    disc(b, around, key.count1, key.size, key.size2, true);
}

// Sides around the tube (angle psi), rings around z (angle phi), one
// strip per ring.
void buildTorus(const MeshKey& key, Mesh& mesh) {
    MeshBuilder b(mesh);
    const double tube = key.size, middle = key.size2;
    const int sides = key.count1, rings = key.count2;
    AngleTable psi(sides, 2 * M_PI), phi(rings, 2 * M_PI);
    GridStrip grid(b, mesh, rings, sides, [&](int j, int i) {
        Vec3 n{psi.c[i] * phi.c[j], psi.c[i] * phi.s[j], psi.s[i]};
        double d = middle + tube * psi.c[i];
        return GridCorner{{d * phi.c[j], d * phi.s[j], tube * psi.s[i]}, n, double(j) / rings, double(i) / sides};
    });
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < sides; ++i) {
            b.line(grid.at(j, i), grid.at(j, i + 1));
            b.line(grid.at(j, i), grid.at(j + 1, i));
        }
}

}  // namespace qw
