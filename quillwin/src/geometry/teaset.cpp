// The tea set: each bicubic patch evaluated on a grid, normals from the
// partial derivatives, pointing outward. Wound clockwise seen from outside:
// programs switch glFrontFace to GL_CW around these three.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/mesh_builder.h"
#include "geometry/teaset_data.h"

namespace qw {

namespace {

constexpr int kSteps = 10;  // quads per patch side
constexpr int kGrid = kSteps + 1;

struct Sample {
    Vec3 p, n;
    double s = 0, t = 0;
};

struct Bernstein {
    double b[4], d[4];  // the cubic basis and its derivative at t
    explicit Bernstein(double t) {
        double m = 1 - t;
        b[0] = m * m * m;
        b[1] = 3 * t * m * m;
        b[2] = 3 * t * t * m;
        b[3] = t * t * t;
        d[0] = -3 * m * m;
        d[1] = 3 * m * m - 6 * t * m;
        d[2] = 6 * t * m - 3 * t * t;
        d[3] = 3 * t * t;
    }
};

// A patch's control points, as the data has them or with each edge that
// the data collapses to a point all but exactly (the spoon's handle end,
// within a thousandth) made exact. Across such an edge the grid folds and
// its derivatives point anywhere, so the normals and which triangles are
// empty come from the exact form.
struct ControlGrid {
    Vec3 c[16];
};

ControlGrid asData(const float (&cp)[16][3]) {
    ControlGrid g;
    for (int k = 0; k < 16; ++k)
        g.c[k] = {cp[k][0], cp[k][1], cp[k][2]};
    return g;
}

ControlGrid exactCollapses(const float (&cp)[16][3]) {
    static constexpr int kEdges[4][4] = {{0, 1, 2, 3}, {12, 13, 14, 15}, {0, 4, 8, 12}, {3, 7, 11, 15}};
    ControlGrid g = asData(cp);
    Vec3 lo = g.c[0], hi = g.c[0];
    for (const Vec3& c : g.c) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    // Between any two control points of an edge: the data's shortest real
    // edge spans 1.5% of its patch, the nearly collapsed ones 0.4%.
    const double tolerance = 0.0075 * length(hi - lo);
    for (const auto& edge : kEdges) {
        double spread = 0;
        for (int a : edge)
            for (int b : edge)
                spread = std::max(spread, length(g.c[a] - g.c[b]));
        if (spread > tolerance)
            continue;
        Vec3 mean;
        for (int k : edge)
            mean = mean + g.c[k] * 0.25;
        for (int k : edge)
            g.c[k] = mean;
    }
    return g;
}

// Position and the two partial derivatives at (u, v); u runs over rows.
void evaluate(const ControlGrid& g, double u, double v, Vec3& p, Vec3& du, Vec3& dv) {
    Bernstein bu(u), bv(v);
    p = du = dv = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const Vec3& cp = g.c[i * 4 + j];
            p = p + cp * (bu.b[i] * bv.b[j]);
            du = du + cp * (bu.d[i] * bv.b[j]);
            dv = dv + cp * (bu.b[i] * bv.d[j]);
        }
}

struct Teaset {
    const PatchSet* patches;
    bool inward;              // du x dv points inward: flip it
    bool poleOnZ;             // collapsed rows sit on the z axis (teapot lid and bottom)
    std::vector<int> discs[2];  // patch groups around an open centre, from 0
};

Teaset teasetOf(Shape shape) {
    switch (shape) {
    case Shape::Teapot: return {&teapotPatches, true, true, {}};
    case Shape::Teacup: return {&teacupPatches, false, false, {{8, 9, 10, 11}, {22, 23, 24, 25}}};
    default: return {&teaspoonPatches, false, false, {}};
    }
}

Vec3 outwardNormal(const Teaset& set, const ControlGrid& g, double u, double v) {
    Vec3 p, du, dv;
    evaluate(g, u, v, p, du, dv);
    Vec3 n = cross(du, dv);
    if (length(n) < 1e-9 || length(n) < 1e-2 * length(du) * length(dv)) {
        // A row collapsed to a point: take the direction just inside the
        // patch; on the teapot's axis that is straight up or down.
        const double nudge = 1e-3;
        evaluate(g, u < 0.5 ? u + nudge : u - nudge, v < 0.5 ? v + nudge : v - nudge, p, du, dv);
        n = cross(du, dv);
        if (set.poleOnZ)
            n = {0, 0, n.z < 0 ? -1.0 : 1.0};
    }
    n = normalized(n);
    return set.inward ? n * -1.0 : n;
}

// A flat disc closing the hole that the given patches surround: the edge
// of each patch nearest the y axis, in order around it.
void closeCentre(const std::vector<int>& group, std::vector<Sample>& samples, std::vector<uint32_t>& triangles) {
    std::vector<Sample> rim;
    for (int patch : group) {
        const Sample* g = &samples[size_t(patch) * kGrid * kGrid];
        auto edgePoint = [&](int edge, int k) -> const Sample& {
            switch (edge) {
            case 0: return g[k];                          // row 0
            case 1: return g[kSteps * kGrid + k];         // last row
            case 2: return g[k * kGrid];                  // column 0
            default: return g[k * kGrid + kSteps];        // last column
            }
        };
        int best = 0;
        double bestRadius = INFINITY;
        for (int edge = 0; edge < 4; ++edge) {
            double r = 0;
            for (int k = 0; k < kGrid; ++k)
                r += std::hypot(edgePoint(edge, k).p.x, edgePoint(edge, k).p.z);
            if (r < bestRadius) {
                bestRadius = r;
                best = edge;
            }
        }
        for (int k = 0; k < kGrid; ++k)
            rim.push_back(edgePoint(best, k));
    }
    double y = 0, facing = 0, radius = 0;
    for (const Sample& s : rim) {
        y += s.p.y / rim.size();
        facing += s.n.y;
        radius = std::max(radius, std::hypot(s.p.x, s.p.z));
    }
    std::sort(rim.begin(), rim.end(),
              [](const Sample& a, const Sample& b) { return std::atan2(a.p.z, a.p.x) < std::atan2(b.p.z, b.p.x); });
    rim.erase(std::unique(rim.begin(), rim.end(),
                          [](const Sample& a, const Sample& b) { return length(a.p - b.p) < 1e-7; }),
              rim.end());
    if (rim.size() > 1 && length(rim.front().p - rim.back().p) < 1e-7)
        rim.pop_back();
    if (rim.size() < 3 || radius <= 0)
        return;
    Vec3 n{0, facing < 0 ? -1.0 : 1.0, 0};
    auto flat = [&](Vec3 p) {
        return Sample{p, n, 0.5 + 0.5 * p.x / radius, 0.5 + 0.5 * p.z / radius};
    };
    uint32_t centre = uint32_t(samples.size());
    samples.push_back(flat({0, y, 0}));
    for (const Sample& s : rim)
        samples.push_back(flat({s.p.x, y, s.p.z}));
    // Clockwise seen from the side the normal points to.
    Vec3 a = samples[centre + 1].p - samples[centre].p, b = samples[centre + 2].p - samples[centre].p;
    bool swap = dot(cross(a, b), n) > 0;
    uint32_t count = uint32_t(rim.size());
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t p = centre + 1 + k, q = centre + 1 + (k + 1) % count;
        triangles.insert(triangles.end(), {centre, swap ? q : p, swap ? p : q});
    }
}

}  // namespace

uint64_t teasetVertexCount(Shape shape) {
    Teaset set = teasetOf(shape);
    uint64_t discs = 0;
    for (const std::vector<int>& group : set.discs)
        discs += group.size() * kGrid + 1;  // rim and centre, at most
    return uint64_t(set.patches->count) * kGrid * kGrid + discs;
}

void buildTeaset(const MeshKey& key, Mesh& mesh) {
    const Teaset set = teasetOf(key.shape);
    std::vector<Sample> samples;
    std::vector<uint32_t> triangles, lines;
    for (int patch = 0; patch < set.patches->count; ++patch) {
        const float (&cp)[16][3] = set.patches->patches[patch];
        const ControlGrid data = asData(cp), exact = exactCollapses(cp);
        const uint32_t first = uint32_t(samples.size());
        std::vector<Vec3> exactPoints;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                double u = double(i) / kSteps, v = double(j) / kSteps;
                Vec3 p, du, dv;
                evaluate(data, u, v, p, du, dv);
                samples.push_back({p, outwardNormal(set, exact, u, v), u, v});
                evaluate(exact, u, v, p, du, dv);
                exactPoints.push_back(p);
            }
        auto at = [&](int i, int j) { return first + uint32_t(i * kGrid + j); };
        auto addTriangle = [&](uint32_t a, uint32_t b, uint32_t c) {
            const Vec3 &pa = exactPoints[a - first], &pb = exactPoints[b - first], &pc = exactPoints[c - first];
            if (length(cross(pb - pa, pc - pa)) < 1e-12)
                return;  // collapsed at a pole
            // Row, then column, turns along du x dv; clockwise from outside
            // wants that inward.
            if (!set.inward)
                std::swap(b, c);
            triangles.insert(triangles.end(), {a, b, c});
        };
        auto addLine = [&](uint32_t a, uint32_t b) {
            if (length(samples[a].p - samples[b].p) > 1e-12)
                lines.insert(lines.end(), {a, b});
        };
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                if (i < kSteps && j < kSteps) {
                    addTriangle(at(i, j), at(i + 1, j), at(i, j + 1));
                    addTriangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
                }
                if (j < kSteps)
                    addLine(at(i, j), at(i, j + 1));
                if (i < kSteps)
                    addLine(at(i, j), at(i + 1, j));
            }
    }
    for (const std::vector<int>& group : set.discs)
        if (!group.empty())
            closeCentre(group, samples, triangles);

    // Into the solid's frame. The teapot turns about x so its lid points to
    // +y, with z = 1.5 of the data at the origin; cup and spoon keep their
    // axes and are centred in y.
    double lo = INFINITY, hi = -INFINITY;
    for (const Sample& s : samples) {
        lo = std::min(lo, s.p.y);
        hi = std::max(hi, s.p.y);
    }
    const double middle = (lo + hi) / 2;
    MeshBuilder b(mesh);
    for (const Sample& s : samples) {
        if (key.shape == Shape::Teapot)
            b.vertex(Vec3{s.p.x, s.p.z - 1.5, -s.p.y} * (key.size / 2), {s.n.x, s.n.z, -s.n.y}, s.s, s.t);
        else
            b.vertex(Vec3{s.p.x, s.p.y - middle, s.p.z} * key.size, s.n, s.s, s.t);
    }
    mesh.triangles = std::move(triangles);
    mesh.lines = std::move(lines);
}

}  // namespace qw
