/*
 * Builds meshes from keys and checks their geometry by calculation instead of against stored
 * vertex data. A MeshKey is made, judged by meshKeyValid, sized by meshVertexCount and turned into
 * vertices, triangle indices and line indices by buildMesh. The helpers at the top derive face
 * directions, shared corners and volume from those arrays, and the tests use them to prove that
 * surfaces are closed, wound one way and lit from outside. The last test is separate: it follows
 * the order in which an LruCache drops its entries.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "geometry/lru_cache.h"
#include "geometry/mesh.h"

namespace {

using qw::Mesh;
using qw::MeshKey;
using qw::Shape;

using qw::makeMeshKey;

// The level count travels in the argument that other shapes use for their first count, and the
// offset has to be set on the finished key.
MeshKey spongeKey(int levels, double scale, double x = 0, double y = 0, double z = 0) {
    MeshKey k = makeMeshKey(Shape::Sponge, scale, 0, levels);
    k.offset[0] = x;
    k.offset[1] = y;
    k.offset[2] = z;
    return k;
}

// Mesh data is in floats; widening to double keeps rounding in the products below small compared
// with the tolerances.
struct P {
    double x, y, z;
};
P pos(const Mesh& m, uint32_t i) {
    const float* p = m.vertices[i].position;
    return {p[0], p[1], p[2]};
}
P nrm(const Mesh& m, uint32_t i) {
    const float* n = m.vertices[i].normal;
    return {n[0], n[1], n[2]};
}
P sub(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P crs(P a, P b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dt(P a, P b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Vertices at the same place are one corner, whatever their normals.
using Corner = std::tuple<long, long, long>;
Corner corner(const Mesh& m, uint32_t i) {
    P p = pos(m, i);
    // Rounding to steps of 0.00001 lets corners computed along different routes compare equal:
    // 0.333333 and 0.333334 both become 33333.
    return {std::lround(p.x * 1e5), std::lround(p.y * 1e5), std::lround(p.z * 1e5)};
}

// Checks that every vertex's normal points to the side its surface faces.
// That side is the area-weighted winding normal (counter-clockwise, or
// clockwise for the tea set) of the triangles using the vertex; a vertex
// no triangle uses, such as the last grid point of a row collapsed to a
// point, takes the triangles of the vertices it is wired to. Vertices with
// the same position and normal are one vertex (strips repeat them).
void expectOutwardNormalsEverywhere(const Mesh& m, bool clockwise) {
    const size_t n = m.vertices.size();
    std::map<std::array<float, 6>, uint32_t> first;
    std::vector<uint32_t> same(n);
    for (uint32_t v = 0; v < n; ++v) {
        const qw::Vertex& x = m.vertices[v];
        std::array<float, 6> k{x.position[0], x.position[1], x.position[2], x.normal[0], x.normal[1], x.normal[2]};
        // emplace keeps an existing entry, so same[v] is the lowest index with this position and
        // normal. That index stands for the whole group from here on.
        same[v] = first.emplace(k, v).first->second;
    }
    std::vector<P> faces(n, P{0, 0, 0});
    std::vector<std::set<uint32_t>> wired(n);
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        // The cross product is twice as long as the triangle's area, so adding these up
        // unnormalised weights the sum by area.
        P face = crs(sub(pos(m, m.triangles[t + 1]), pos(m, m.triangles[t])),
                     sub(pos(m, m.triangles[t + 2]), pos(m, m.triangles[t])));
        if (clockwise)
            face = {-face.x, -face.y, -face.z};
        for (int k = 0; k < 3; ++k) {
            // The sum is kept at the group's first index; the entries of later repeats stay zero.
            P& f = faces[same[m.triangles[t + k]]];
            f = {f.x + face.x, f.y + face.y, f.z + face.z};
        }
    }
    for (size_t l = 0; l < m.lines.size(); l += 2) {
        // Links are stored in both directions and between first indices, so they can be used
        // directly to look up faces.
        wired[same[m.lines[l]]].insert(same[m.lines[l + 1]]);
        wired[same[m.lines[l + 1]]].insert(same[m.lines[l]]);
    }
    int inward = 0;
    for (uint32_t v = 0; v < n; ++v) {
        if (same[v] != v)
            continue;
        P side = faces[v];
        // A zero sum means that no triangle with an area gave this vertex a direction, so the
        // directions of its wired neighbours are added instead.
        if (dt(side, side) == 0)
            for (uint32_t w : wired[v])
                side = {side.x + faces[w].x, side.y + faces[w].y, side.z + faces[w].z};
        P normal = nrm(m, v);
        EXPECT_NEAR(dt(normal, normal), 1.0, 1e-5) << "vertex " << v;
        // With no direction from triangles or neighbours there is nothing to compare the normal
        // with. ASSERT leaves this helper only; the calling test carries on.
        ASSERT_GT(dt(side, side), 0) << "vertex " << v << " lies on no surface";
        // The counter moves only for inward normals, and the first ten are reported one by one.
        // The total is still checked after the loop.
        if (dt(normal, side) <= 0 && ++inward <= 10)
            ADD_FAILURE() << "vertex " << v << " at (" << pos(m, v).x << ", " << pos(m, v).y << ", "
                          << pos(m, v).z << ") has an inward normal";
    }
    EXPECT_EQ(inward, 0);
}

// Adds the signed volumes of the tetrahedra between the origin and each triangle. For a closed
// surface the parts outside the solid cancel, so the origin may lie anywhere. The result is
// positive when triangles run counter-clockwise seen from outside: the cube of side 1.5 gives
// 3.375.
double signedVolume(const Mesh& m) {
    double v = 0;
    for (size_t t = 0; t < m.triangles.size(); t += 3)
        v += dt(pos(m, m.triangles[t]), crs(pos(m, m.triangles[t + 1]), pos(m, m.triangles[t + 2]))) / 6;
    return v;
}

struct ClosedCase {
    const char* name;
    MeshKey key;
    double volume;     // analytic; 0: not compared
    double tolerance;  // relative
};

const double kPi = 3.14159265358979323846;
const double kPhi = (1 + std::sqrt(5.0)) / 2;

// Flat facets only approximate the round solids, so those get tolerances of 1 to 2 percent, and
// the very coarse ones have no volume to compare. For the moved sponge, scale 2 multiplies the
// volume by 8 and three levels divide it by 8, which brings it back to the level 0 value of about
// 0.513; the offset must not change it.
const ClosedCase kClosed[] = {
    {"cube", makeMeshKey(Shape::Cube, 1.5), 3.375, 1e-5},
    {"tetrahedron", makeMeshKey(Shape::Tetrahedron), 8.0 / 3, 1e-5},
    {"octahedron", makeMeshKey(Shape::Octahedron), 4.0 / 3, 1e-5},
    {"dodecahedron", makeMeshKey(Shape::Dodecahedron), (15 + 7 * std::sqrt(5.0)) / 4 * std::pow(2 / kPhi, 3), 1e-5},
    {"icosahedron", makeMeshKey(Shape::Icosahedron), 5 * (3 + std::sqrt(5.0)) / 12 * std::pow(1 / std::sin(2 * kPi / 5), 3),
     1e-5},
    {"rhombic dodecahedron", makeMeshKey(Shape::RhombicDodecahedron), 2.0, 1e-5},
    {"sphere", makeMeshKey(Shape::Sphere, 1.0, 0, 64, 32), 4 * kPi / 3, 0.015},
    {"coarse sphere", makeMeshKey(Shape::Sphere, 2.0, 0, 3, 2), 0, 0},
    {"cone", makeMeshKey(Shape::Cone, 1.1, 2.0, 64, 2), kPi * 1.21 * 2 / 3, 0.01},
    {"one-stack cone", makeMeshKey(Shape::Cone, 1.0, 1.0, 3, 1), 0, 0},
    {"cylinder", makeMeshKey(Shape::Cylinder, 0.5, 2.0, 64, 3), kPi * 0.25 * 2, 0.01},
    {"torus", makeMeshKey(Shape::Torus, 0.3, 1.0, 32, 64), 2 * kPi * kPi * 0.09, 0.02},
    {"sponge level 0", spongeKey(0, 1.0), 8.0 / (3 * std::pow(3.0, 1.5)), 1e-5},
    {"sponge level 3, moved", spongeKey(3, 2.0, 1, -2, 3), 8 * 8.0 / (3 * std::pow(3.0, 1.5)) / 8, 1e-5},
};

TEST(SolidMeshes, ClosedSolidsAreWoundConsistentlyWithOutwardUnitNormals) {
    for (const ClosedCase& c : kClosed) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qw::meshKeyValid(c.key));
        Mesh m = qw::buildMesh(c.key);
        // An empty mesh would pass the loops below without a single check.
        ASSERT_FALSE(m.triangles.empty());
        EXPECT_EQ(qw::meshVertexCount(c.key), m.vertices.size());
        // Each edge once each way between corners: closed, and no face turned over.
        std::map<std::pair<Corner, Corner>, int> edges;
        // Edges are keyed by place, not by vertex index, because faces that meet at an edge can
        // have separate vertices there with different normals. The remainder wraps the third edge
        // back to the first corner.
        for (size_t t = 0; t < m.triangles.size(); t += 3)
            for (int e = 0; e < 3; ++e)
                ++edges[{corner(m, m.triangles[t + e]), corner(m, m.triangles[t + (e + 1) % 3])}];
        for (const auto& [edge, count] : edges) {
            // A count of 2 means two triangles run along the edge the same way, so one is turned
            // over. A missing reverse edge means a hole.
            EXPECT_EQ(count, 1);
            auto back = edges.find({edge.second, edge.first});
            EXPECT_TRUE(back != edges.end() && back->second == 1);
        }
        double v = signedVolume(m);
        // A solid turned completely inside out passes the edge check, since its edges still pair
        // up. Its volume would be negative, though.
        EXPECT_GT(v, 0);
        if (c.volume > 0) {
            EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
        }
        // Unit normals on the side the winding faces.
        for (size_t t = 0; t < m.triangles.size(); t += 3) {
            // The face vector is not normalised, as only the sign of its product with the normal
            // matters. A triangle without area gives 0 and fails too.
            P face = crs(sub(pos(m, m.triangles[t + 1]), pos(m, m.triangles[t])),
                         sub(pos(m, m.triangles[t + 2]), pos(m, m.triangles[t])));
            for (int k = 0; k < 3; ++k) {
                P n = nrm(m, m.triangles[t + k]);
                EXPECT_NEAR(dt(n, n), 1.0, 1e-5);
                EXPECT_GT(dt(n, face), 0) << "triangle " << t / 3;
            }
        }
        // The loop above reaches vertices through triangles; this also covers those that no
        // triangle uses.
        expectOutwardNormalsEverywhere(m, false);
        // The wire form: edges between vertices of the mesh, none of zero length.
        ASSERT_FALSE(m.lines.empty());
        for (size_t l = 0; l < m.lines.size(); l += 2) {
            ASSERT_LT(m.lines[l + 1], m.vertices.size());
            EXPECT_NE(corner(m, m.lines[l]), corner(m, m.lines[l + 1]));
        }
    }
}

TEST(SolidMeshes, SizesAreBakedIntoTheVertices) {
    // Twice the size, twice every coordinate, same normals.
    const std::pair<MeshKey, MeshKey> pairs[] = {
        {makeMeshKey(Shape::Cube, 1), makeMeshKey(Shape::Cube, 2)},
        {makeMeshKey(Shape::Sphere, 1, 0, 8, 4), makeMeshKey(Shape::Sphere, 2, 0, 8, 4)},
        {makeMeshKey(Shape::Teapot, 1), makeMeshKey(Shape::Teapot, 2)},
        {spongeKey(1, 1), spongeKey(1, 2)},
    };
    for (const auto& [small, big] : pairs) {
        Mesh a = qw::buildMesh(small), b = qw::buildMesh(big);
        // The loop indexes both meshes by the same i, so the counts have to agree first.
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        for (size_t i = 0; i < a.vertices.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(b.vertices[i].position[k], 2 * a.vertices[i].position[k], 1e-5);
                EXPECT_NEAR(b.vertices[i].normal[k], a.vertices[i].normal[k], 1e-6);
            }
    }
}

TEST(SolidMeshes, TeaSetIsClockwiseWithOutwardUnitNormalsEverywhere) {
    for (Shape s : {Shape::Teapot, Shape::Teacup, Shape::Teaspoon}) {
        SCOPED_TRACE(int(s));
        Mesh m = qw::buildMesh(makeMeshKey(s, 1.0));
        ASSERT_FALSE(m.triangles.empty());
        // For these shapes the count is an upper bound, whereas the closed solids above must match
        // it exactly.
        EXPECT_GE(qw::meshVertexCount(makeMeshKey(s, 1.0)), m.vertices.size());
        for (const qw::Vertex& v : m.vertices) {
            P n{v.normal[0], v.normal[1], v.normal[2]};
            // Comparisons with NaN are false, so a NaN normal would not be counted by the sign
            // tests that follow.
            ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        }
        expectOutwardNormalsEverywhere(m, true);
        int counterClockwise = 0;
        for (size_t t = 0; t < m.triangles.size(); t += 3) {
            P face = crs(sub(pos(m, m.triangles[t + 1]), pos(m, m.triangles[t])),
                         sub(pos(m, m.triangles[t + 2]), pos(m, m.triangles[t])));
            P n0 = nrm(m, m.triangles[t]), n1 = nrm(m, m.triangles[t + 1]), n2 = nrm(m, m.triangles[t + 2]);
            // The sum points the same way as the average of the three corner normals, which is
            // enough for a sign test.
            P n{n0.x + n1.x + n2.x, n0.y + n1.y + n2.y, n0.z + n1.z + n2.z};
            // Zero counts as a failure as well, so a triangle collapsed to a line or point is not
            // accepted.
            if (dt(face, n) >= 0)
                ++counterClockwise;
        }
        EXPECT_EQ(counterClockwise, 0);
    }
}

TEST(SolidMeshes, TeapotStandsLidUpSpoutToPlusX) {
    Mesh m = qw::buildMesh(makeMeshKey(Shape::Teapot, 2.0));  // the data at scale 1
    // The limits start far outside the model, so the first vertex replaces them.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    uint32_t top = 0;
    for (uint32_t i = 0; i < m.vertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], m.vertices[i].position[k]);
            hi[k] = std::max(hi[k], m.vertices[i].position[k]);
        }
        if (m.vertices[i].position[1] > m.vertices[top].position[1])
            top = i;
    }
    EXPECT_NEAR(lo[1], -1.5, 1e-4);   // the base, 1.5 below the origin
    EXPECT_NEAR(hi[1], 1.65, 1e-4);   // the lid's knob
    EXPECT_NEAR(hi[0], 3.4335, 2e-3); // the spout
    EXPECT_NEAR(lo[0], -3.0, 1e-3);   // the handle
    EXPECT_NEAR(lo[2], -2.0, 1e-4);
    EXPECT_NEAR(hi[2], 2.0, 1e-4);
    // On the lid's pole the normal points straight up; on the bottom's, down.
    for (const qw::Vertex& v : m.vertices)
        if (std::hypot(v.position[0], v.position[2]) < 1e-6) {
            // Vertices on the vertical axis belong to the lid above the origin or to the bottom
            // below it, so the sign of y picks the expected direction.
            float expected = v.position[1] > 0 ? 1.0f : -1.0f;
            EXPECT_NEAR(v.normal[1], expected, 1e-6);
        }
    EXPECT_NEAR(m.vertices[top].normal[1], 1.0, 1e-6);
}

TEST(SolidMeshes, TeacupIsCentredInYWithItsCentresClosed) {
    Mesh m = qw::buildMesh(makeMeshKey(Shape::Teacup, 1.0));
    float lo = 1e9f, hi = -1e9f;
    for (const qw::Vertex& v : m.vertices) {
        lo = std::min(lo, v.position[1]);
        hi = std::max(hi, v.position[1]);
    }
    // Centred means that the lowest and highest y are opposite numbers, so they add up to zero.
    EXPECT_NEAR(lo + hi, 0, 1e-5);
    // Flat discs on the axis: the floor inside faces up, the base below faces down.
    int up = 0, down = 0;
    for (const qw::Vertex& v : m.vertices)
        if (std::hypot(v.position[0], v.position[2]) < 1e-7) {
            // The comparison is exact: the normal at a disc's centre must be precisely vertical.
            // One hit each way also shows that the centre is a single vertex, not one for each
            // slice.
            if (v.normal[1] == 1.0f) ++up;
            if (v.normal[1] == -1.0f) ++down;
        }
    EXPECT_EQ(up, 1);
    EXPECT_EQ(down, 1);
}

TEST(SolidMeshes, InputThatDescribesNoSolidIsRefused) {
    // NaN needs its own cases because a test such as size < 0 is false for it and would let it
    // through.
    const double nan = std::nan(""), inf = INFINITY;
    // The refused values are negative or non-finite sizes and offsets, and counts below the
    // minimum. A sphere with 1 slice is refused, while 2 slices and 1 stack pass in the second
    // list. Size zero is accepted there too.
    const MeshKey bad[] = {
        makeMeshKey(Shape::Cube, -1), makeMeshKey(Shape::Cube, nan), makeMeshKey(Shape::Teapot, inf), makeMeshKey(Shape::Teacup, -0.5),
        makeMeshKey(Shape::Sphere, 1, 0, 1, 4), makeMeshKey(Shape::Sphere, 1, 0, 4, 0), makeMeshKey(Shape::Sphere, -1, 0, 4, 4),
        makeMeshKey(Shape::Cone, 1, 1, 1, 1), makeMeshKey(Shape::Cone, 1, 1, 3, 0), makeMeshKey(Shape::Cone, 1, -2, 3, 1),
        makeMeshKey(Shape::Cylinder, nan, 1, 3, 1), makeMeshKey(Shape::Cylinder, 1, 1, -1, -1),
        makeMeshKey(Shape::Torus, 0.2, 1, 1, 8), makeMeshKey(Shape::Torus, 0.2, 1, 8, 1), makeMeshKey(Shape::Torus, 0.2, inf, 8, 8),
        spongeKey(-1, 1), spongeKey(2, -1), spongeKey(2, 1, nan), spongeKey(2, 1, 0, inf),
    };
    for (const MeshKey& k : bad)
        EXPECT_FALSE(qw::meshKeyValid(k)) << int(k.shape) << " " << k.size << " " << k.count1 << " " << k.count2;
    // The smallest counts that are accepted.
    for (const MeshKey& k : {makeMeshKey(Shape::Sphere, 1, 0, 2, 1), makeMeshKey(Shape::Cone, 0, 0, 2, 1),
                             makeMeshKey(Shape::Torus, 0, 0, 2, 2), spongeKey(0, 0), makeMeshKey(Shape::Cube, 0)})
        EXPECT_TRUE(qw::meshKeyValid(k));
}

TEST(SolidMeshes, VertexCountsAgainstTheLimitDoNotOverflow) {
    const uint64_t limit = qw::kMaxMeshVertices;
    // (slices + 1) x (stacks + 1) grid points, those of inner stacks twice.
    EXPECT_LE(qw::meshVertexCount(makeMeshKey(Shape::Sphere, 1, 0, 1000, 2000)), limit);
    // With the two pole rows once and inner rows twice, 1000 x 2000 gives 1001 * 4000 = 4,004,000
    // vertices and fits. This one gives 1025 * 4096 = 4,198,400, so the limit lies between them.
    EXPECT_GT(qw::meshVertexCount(makeMeshKey(Shape::Sphere, 1, 0, 1024, 2048)), limit);
    EXPECT_LE(qw::meshVertexCount(makeMeshKey(Shape::Cone, 1, 1, 2046, 2046)), limit);
    EXPECT_GT(qw::meshVertexCount(makeMeshKey(Shape::Cone, 1, 1, 2048, 2048)), limit);
    // INT32_MAX squared is about 4.6e18, but its low 32 bits are just 1. Arithmetic in 32 bits
    // would therefore make this huge mesh look tiny.
    EXPECT_GT(qw::meshVertexCount(makeMeshKey(Shape::Torus, 1, 1, INT32_MAX, INT32_MAX)), limit);
    EXPECT_GT(qw::meshVertexCount(makeMeshKey(Shape::Cylinder, 1, 1, INT32_MAX, 1)), limit);
    EXPECT_LE(qw::meshVertexCount(spongeKey(9, 1)), limit);
    // The count grows exponentially with the level. Even 4 to the power of 32 is 2 to the power of
    // 64, more than 64 bits hold, so high levels must not wrap round to a small count.
    for (int levels : {10, 11, 31, 32, 64, INT32_MAX})
        EXPECT_GT(qw::meshVertexCount(spongeKey(levels, 1)), limit) << levels;
    MeshKey normals = makeMeshKey(Shape::Sphere, 1, 0, 1000, 2000);
    uint64_t solid = qw::meshVertexCount(normals);
    normals.normals = true;
    // Each normal line needs two end points, so the count doubles.
    EXPECT_EQ(qw::meshVertexCount(normals), 2 * solid);
}

TEST(SolidMeshes, NormalLinesRunAQuarterOfTheRadiusAlongEachNormal) {
    MeshKey k = makeMeshKey(Shape::Cylinder, 1.0, 4.0, 8, 2);
    Mesh solid = qw::buildMesh(k);
    k.normals = true;
    Mesh lines = qw::buildMesh(k);
    // The cylinder repeats no vertex, so it gets exactly one line for each.
    ASSERT_EQ(lines.vertices.size(), 2 * solid.vertices.size());
    // A sphere's strips repeat vertices; each distinct one gets one line:
    // 8 around each of the 3 inner stack circles, and the two poles.
    MeshKey s = makeMeshKey(Shape::Sphere, 1.0, 0, 8, 4);
    s.normals = true;
    EXPECT_EQ(qw::buildMesh(s).vertices.size(), 2 * size_t(3 * 8 + 2));
    ASSERT_EQ(lines.lines.size(), lines.vertices.size());
    // The radius reaches the farthest vertex, not the corner of the box. A rim point lies 1 from
    // the axis and 2 from the middle height, giving the root of 5, about 2.24; the box corner
    // would give the root of 6.
    EXPECT_NEAR(solid.radius, std::sqrt(1.0 + 4.0), 1e-5);  // from the box's centre (0, 0, 2)
    for (size_t i = 0; i < solid.vertices.size(); ++i) {
        P from = pos(lines, lines.lines[2 * i]), to = pos(lines, lines.lines[2 * i + 1]);
        P step = sub(to, from), n = nrm(solid, uint32_t(i));
        // The step's length along the normal and its total length are both a quarter of the
        // radius, about 0.56. Together that leaves no sideways part, so the line is parallel to
        // the normal.
        EXPECT_NEAR(dt(step, n), solid.radius / 4, 1e-5);
        EXPECT_NEAR(dt(step, step), std::pow(solid.radius / 4, 2), 1e-5);
    }
}

TEST(LruCache, DropsLeastRecentlyUsedToStayWithinBytesAndCount) {
    std::string dropped;
    // Collects the dropped values in order, so the string shows which entries went and when.
    auto drop = [&](char& v) { dropped += v; };
    qw::LruCache<int, char> cache(100, 3);
    cache.insert(1, 'a', 40, drop);
    cache.insert(2, 'b', 40, drop);
    ASSERT_NE(cache.find(1), nullptr);  // 2 is now the oldest
    cache.insert(3, 'c', 40, drop);     // over 100 bytes: 2 goes
    EXPECT_EQ(dropped, "b");
    EXPECT_EQ(cache.bytes(), 80u);
    cache.insert(4, 'd', 10, drop);
    // The bytes come to 40 + 40 + 10 + 10 = 100, which is still within the limit, so it is the
    // count of 3 that forces an entry out.
    cache.insert(5, 'e', 10, drop);     // a fourth entry: 1 goes
    EXPECT_EQ(dropped, "ba");
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(cache.fits(101));
    EXPECT_EQ(cache.find(2), nullptr);
    // This lookup also makes 3 the most recently used, which moves it behind 4 and 5 when the
    // cache is cleared.
    EXPECT_EQ(*cache.find(3), 'c');
    cache.clear(drop);
    EXPECT_EQ(dropped, "badec");  // 3 was used last
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
