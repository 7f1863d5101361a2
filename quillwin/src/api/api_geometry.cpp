// The built-in solids. Arguments that describe no solid draw nothing,
// silently; a solid too big to build is refused with one warning per call,
// and so are normal lines too many to build (the solid still draws).
#include <quillwin/quillwin.h>

#include <cstdio>
#include <set>
#include <string>

#include "api/api_checks.h"
#include "geometry/mesh.h"
#include "geometry/solid_draw.h"

using namespace qw;

namespace {

// The solid calls end up in drawCall: the extern functions choose a name, a shape and a form, the
// helpers below pack the arguments into a MeshKey, and drawCall checks window, key and vertex
// count before drawSolid gets to work. The name serves both as warning text and as the key for
// warning once. describeArgs is called only while a warning is being put together, so an ordinary
// draw formats no text. The three attribute setters at the end draw nothing and only store
// locations in attribLocations().
template <class Describe>
void drawCall(const char* name, const MeshKey& key, SolidForm form, Describe describeArgs) {
    Window* w = requireWindow(name);
    // An invalid key returns without a word, and before meshVertexCount sees it, so vertices are
    // counted for valid keys only.
    if (!w || !meshKeyValid(key))
        return;
    // Both warnings print the limit with %llu, and a printf-style call does not convert its
    // arguments, so the type has to match exactly.
    const auto limit = static_cast<unsigned long long>(kMaxMeshVertices);
    if (meshVertexCount(key) > kMaxMeshVertices) {
        // Never deleted, so no destructor empties it at process exit. As a static in a template it
        // exists once per Describe type, that is once per helper below; each call name goes
        // through one helper, so a name still has a single entry.
        static auto* warned = new std::set<std::string>;  // call names warned about
        // insert reports true only for a new name: a second oversized glutSolidSphere is silent,
        // while glutWireSphere still gets its own warning.
        if (warned->insert(name).second)
            warning("%s(%s): the mesh would have more than %llu vertices; nothing drawn", name,
                    describeArgs().c_str(), limit);
        return;
    }
    // The normal lines are a mesh of their own, two vertices per vertex.
    bool withNormals = state().visualizeNormals;
    if (withNormals) {
        // Counted on a copy, as the solid itself must still be drawn from the unchanged key. With
        // the doubling, a mesh at 60% of the limit passes the check above, yet its lines would
        // need 120% and are dropped.
        MeshKey lines = key;
        lines.normals = true;
        if (meshVertexCount(lines) > kMaxMeshVertices) {
            // Clears the local flag alone; the option in state() stays on, so a smaller solid
            // drawn later still shows its normals.
            withNormals = false;
            // Kept apart from the set above, so a name already warned about for its solid can
            // still warn once about its normal lines.
            static auto* warned = new std::set<std::string>;
            if (warned->insert(name).second)
                warning("%s(%s): its normal lines would have more than %llu vertices; drawn without them", name,
                        describeArgs().c_str(), limit);
        }
    }
    drawSolid(*w, key, form, withNormals, name);
}


void fixedSolid(const char* name, Shape shape, SolidForm form) {
    // There are no arguments to show, so a warning would read like "glutSolidIcosahedron()".
    drawCall(name, makeMeshKey(shape), form, [] { return std::string(); });
}

void sizedSolid(const char* name, Shape shape, double size, SolidForm form) {
    // Capturing by reference is enough because drawCall uses the callable before it returns and
    // does not keep it.
    drawCall(name, makeMeshKey(shape, size), form, [&] {
        // %g writes at most 13 characters for a finite double, as in -1.23457e-308.
        char buf[40];
        std::snprintf(buf, sizeof buf, "%g", size);
        return std::string(buf);
    });
}

// Two sizes and two counts: sphere (radius only), cone, cylinder, torus.
void roundSolid(const char* name, Shape shape, double a, double b, int m, int n, SolidForm form) {
    drawCall(name, makeMeshKey(shape, a, b, m, n), form, [&] {
        char buf[120];
        std::snprintf(buf, sizeof buf, "%g, %g, %d, %d", a, b, m, n);
        return std::string(buf);
    });
}

void sphere(const char* name, double radius, int slices, int stacks, SolidForm form) {
    // The unused second size is fixed at 0 in the key and left out of the text: radius 1 with 20
    // slices and 16 stacks reads "1, 20, 16", where roundSolid would print a stray 0.
    drawCall(name, makeMeshKey(Shape::Sphere, radius, 0, slices, stacks), form, [&] {
        char buf[100];
        std::snprintf(buf, sizeof buf, "%g, %d, %d", radius, slices, stacks);
        return std::string(buf);
    });
}

void sponge(const char* name, int levels, const double* offset, double scale, SolidForm form) {
    // A null offset draws nothing, but the window check still runs for its report. The return has
    // to come before the loop and the callable, which both read offset.
    if (!offset) {
        requireWindow(name);
        return;
    }
    // The level count travels in the first count slot and the scale in the first size slot; the
    // offset has its own field, copied by value so that the key holds no pointer to the caller's
    // array.
    MeshKey key = makeMeshKey(Shape::Sponge, scale, 0, levels);
    for (int i = 0; i < 3; ++i)
        key.offset[i] = offset[i];
    drawCall(name, key, form, [&] {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%d, {%g, %g, %g}, %g", levels, offset[0], offset[1], offset[2], scale);
        return std::string(buf);
    });
}

// Folds the negative values into -1, so -5 becomes -1, while 0 passes unchanged because it is a
// valid attribute location.
int location(GLint attrib) { return attrib < 0 ? -1 : attrib; }

}  // namespace

extern "C" {

QW_API void glutWireCube(double size) { sizedSolid("glutWireCube", Shape::Cube, size, SolidForm::Wire); }
QW_API void glutSolidCube(double size) { sizedSolid("glutSolidCube", Shape::Cube, size, SolidForm::Solid); }

QW_API void glutWireSphere(double radius, GLint slices, GLint stacks) {
    sphere("glutWireSphere", radius, slices, stacks, SolidForm::Wire);
}
QW_API void glutSolidSphere(double radius, GLint slices, GLint stacks) {
    sphere("glutSolidSphere", radius, slices, stacks, SolidForm::Solid);
}

QW_API void glutWireCone(double base, double height, GLint slices, GLint stacks) {
    roundSolid("glutWireCone", Shape::Cone, base, height, slices, stacks, SolidForm::Wire);
}
QW_API void glutSolidCone(double base, double height, GLint slices, GLint stacks) {
    roundSolid("glutSolidCone", Shape::Cone, base, height, slices, stacks, SolidForm::Solid);
}

QW_API void glutWireTorus(double innerRadius, double outerRadius, GLint sides, GLint rings) {
    roundSolid("glutWireTorus", Shape::Torus, innerRadius, outerRadius, sides, rings, SolidForm::Wire);
}
QW_API void glutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings) {
    roundSolid("glutSolidTorus", Shape::Torus, innerRadius, outerRadius, sides, rings, SolidForm::Solid);
}

QW_API void glutWireCylinder(double radius, double height, GLint slices, GLint stacks) {
    roundSolid("glutWireCylinder", Shape::Cylinder, radius, height, slices, stacks, SolidForm::Wire);
}
QW_API void glutSolidCylinder(double radius, double height, GLint slices, GLint stacks) {
    roundSolid("glutSolidCylinder", Shape::Cylinder, radius, height, slices, stacks, SolidForm::Solid);
}

QW_API void glutWireDodecahedron(void) { fixedSolid("glutWireDodecahedron", Shape::Dodecahedron, SolidForm::Wire); }
QW_API void glutSolidDodecahedron(void) {
    fixedSolid("glutSolidDodecahedron", Shape::Dodecahedron, SolidForm::Solid);
}
QW_API void glutWireOctahedron(void) { fixedSolid("glutWireOctahedron", Shape::Octahedron, SolidForm::Wire); }
QW_API void glutSolidOctahedron(void) { fixedSolid("glutSolidOctahedron", Shape::Octahedron, SolidForm::Solid); }
QW_API void glutWireTetrahedron(void) { fixedSolid("glutWireTetrahedron", Shape::Tetrahedron, SolidForm::Wire); }
QW_API void glutSolidTetrahedron(void) {
    fixedSolid("glutSolidTetrahedron", Shape::Tetrahedron, SolidForm::Solid);
}
QW_API void glutWireIcosahedron(void) { fixedSolid("glutWireIcosahedron", Shape::Icosahedron, SolidForm::Wire); }
QW_API void glutSolidIcosahedron(void) {
    fixedSolid("glutSolidIcosahedron", Shape::Icosahedron, SolidForm::Solid);
}
QW_API void glutWireRhombicDodecahedron(void) {
    fixedSolid("glutWireRhombicDodecahedron", Shape::RhombicDodecahedron, SolidForm::Wire);
}
QW_API void glutSolidRhombicDodecahedron(void) {
    fixedSolid("glutSolidRhombicDodecahedron", Shape::RhombicDodecahedron, SolidForm::Solid);
}

// An array parameter is really a pointer in C and C++, so the size 3 is not enforced and null can
// arrive; sponge deals with the null.
QW_API void glutWireSierpinskiSponge(int numLevels, double offset[3], double scale) {
    sponge("glutWireSierpinskiSponge", numLevels, offset, scale, SolidForm::Wire);
}
QW_API void glutSolidSierpinskiSponge(int numLevels, double offset[3], double scale) {
    sponge("glutSolidSierpinskiSponge", numLevels, offset, scale, SolidForm::Solid);
}

QW_API void glutWireTeapot(double size) { sizedSolid("glutWireTeapot", Shape::Teapot, size, SolidForm::Wire); }
QW_API void glutSolidTeapot(double size) { sizedSolid("glutSolidTeapot", Shape::Teapot, size, SolidForm::Solid); }
QW_API void glutWireTeacup(double size) { sizedSolid("glutWireTeacup", Shape::Teacup, size, SolidForm::Wire); }
QW_API void glutSolidTeacup(double size) { sizedSolid("glutSolidTeacup", Shape::Teacup, size, SolidForm::Solid); }
QW_API void glutWireTeaspoon(double size) {
    sizedSolid("glutWireTeaspoon", Shape::Teaspoon, size, SolidForm::Wire);
}
QW_API void glutSolidTeaspoon(double size) {
    sizedSolid("glutSolidTeaspoon", Shape::Teaspoon, size, SolidForm::Solid);
}

// No start-up or window check is made by these setters, so they can be called at any time.
QW_API void glutSetVertexAttribCoord3(GLint attrib) { attribLocations().coord = location(attrib); }
QW_API void glutSetVertexAttribNormal(GLint attrib) { attribLocations().normal = location(attrib); }
QW_API void glutSetVertexAttribTexCoord2(GLint attrib) { attribLocations().texCoord = location(attrib); }

}  // extern "C"
