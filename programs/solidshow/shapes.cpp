/*
 * Keeps the list of shapes, the parameters they are drawn with and the key handlers that change
 * both. The display picks shapeTable[shapeIndex] and calls its solid and wire functions, which
 * take no arguments and read the file-level parameters at that moment, so a key press shows in the
 * next frame. Small wrappers fit the toolkit's differing signatures to that one function type. The
 * cuboctahedron is the exception: it is drawn here from two face tables, in immediate mode, and
 * the key handlers keep it from being current while the shader is on.
 */
#include "shapes.h"

#include <quillwin/quillwin.h>

int shapeIndex = 0;
int slices = 16;
int stacks = 16;
int depth = 4;
// The two radii have other roles in some shapes: for the cone and the cylinder, innerRadius is the
// radius and outerRadius the height.
double innerRadius = 0.25;
double outerRadius = 1.0;
double spongeOffset[3] = {0.0, 0.0, 0.0};

bool showInfo = true;
bool perspective = true;
bool rotateTwoAxes = false;
bool useShader = false;
bool flatShading = false;
bool visualizeNormals = false;

// Shapes without a size argument ignore the radius keys, hence their PARAM_NONE in the table.
static void drawSolidTetrahedron(void) { glutSolidTetrahedron(); }
static void drawWireTetrahedron(void) { glutWireTetrahedron(); }
// Here outerRadius is the full edge length: 1.0 puts the corners at +-0.5.
static void drawSolidCube(void) { glutSolidCube(outerRadius); }
static void drawWireCube(void) { glutWireCube(outerRadius); }
static void drawSolidOctahedron(void) { glutSolidOctahedron(); }
static void drawWireOctahedron(void) { glutWireOctahedron(); }
static void drawSolidDodecahedron(void) { glutSolidDodecahedron(); }
static void drawWireDodecahedron(void) { glutWireDodecahedron(); }
static void drawSolidRhombicDodecahedron(void) { glutSolidRhombicDodecahedron(); }
static void drawWireRhombicDodecahedron(void) { glutWireRhombicDodecahedron(); }
static void drawSolidIcosahedron(void) { glutSolidIcosahedron(); }
static void drawWireIcosahedron(void) { glutWireIcosahedron(); }
// Each further level multiplies the tetrahedra by four: depth 4 draws 256 of them, depth 5 draws
// 1024.
static void drawSolidSierpinskiSponge(void) { glutSolidSierpinskiSponge(depth, spongeOffset, outerRadius); }
static void drawWireSierpinskiSponge(void) { glutWireSierpinskiSponge(depth, spongeOffset, outerRadius); }

// The tea set is wound clockwise: switch the front face around it alone.
static void drawSolidTeapot(void)
{
    // main culls back faces, so without the switch the outside would vanish and the inside show.
    // The second call restores the order the other shapes rely on.
    glFrontFace(GL_CW);
    glutSolidTeapot(outerRadius);
    glFrontFace(GL_CCW);
}
static void drawWireTeapot(void)
{
    glFrontFace(GL_CW);
    glutWireTeapot(outerRadius);
    glFrontFace(GL_CCW);
}
static void drawSolidTeacup(void)
{
    glFrontFace(GL_CW);
    glutSolidTeacup(outerRadius);
    glFrontFace(GL_CCW);
}
static void drawWireTeacup(void)
{
    glFrontFace(GL_CW);
    glutWireTeacup(outerRadius);
    glFrontFace(GL_CCW);
}
static void drawSolidTeaspoon(void)
{
    glFrontFace(GL_CW);
    glutSolidTeaspoon(outerRadius);
    glFrontFace(GL_CCW);
}
static void drawWireTeaspoon(void)
{
    glFrontFace(GL_CW);
    glutWireTeaspoon(outerRadius);
    glFrontFace(GL_CCW);
}

// The torus takes slices as its sides and stacks as its rings, which is why the overlay prints the
// same two counts under both pairs of names.
static void drawSolidTorus(void) { glutSolidTorus(innerRadius, outerRadius, slices, stacks); }
static void drawWireTorus(void) { glutWireTorus(innerRadius, outerRadius, slices, stacks); }
static void drawSolidSphere(void) { glutSolidSphere(outerRadius, slices, stacks); }
static void drawWireSphere(void) { glutWireSphere(outerRadius, slices, stacks); }
static void drawSolidCone(void) { glutSolidCone(innerRadius, outerRadius, slices, stacks); }
static void drawWireCone(void) { glutWireCone(innerRadius, outerRadius, slices, stacks); }
static void drawSolidCylinder(void) { glutSolidCylinder(innerRadius, outerRadius, slices, stacks); }
static void drawWireCylinder(void) { glutWireCylinder(innerRadius, outerRadius, slices, stacks); }

// Cuboctahedron: corners at (+-a, +-a, 0) and its permutations, each given
// here as signs (-1, 0, 1) of a. Every face counter-clockwise from outside.
struct Face {
    // Whole numbers, not unit length: (1, 1, 1) has length 1.732, so emitFace is given a scale to
    // correct it.
    int normal[3];
    // A triangle fills three rows and leaves the fourth at zero, so the corner count has to be
    // passed along with the face.
    int corners[4][3];
};

// 1 / sqrt(3), which brings a (+-1, +-1, +-1) normal to length 1.
static const double CORNER_NORMAL = 0.577350269189;

// Each triangle's corners are its normal with one component set to zero. The order is checked by a
// cross product: for the first, (-1, 0, 1) x (0, -1, 1) = (1, 1, 1), the normal itself. Swapping
// two corners would get the face culled.
static const Face cuboctahedronTriangles[8] = {
    {{1, 1, 1}, {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}},
    {{1, 1, -1}, {{1, 1, 0}, {1, 0, -1}, {0, 1, -1}}},
    {{1, -1, 1}, {{1, -1, 0}, {1, 0, 1}, {0, -1, 1}}},
    {{1, -1, -1}, {{1, -1, 0}, {0, -1, -1}, {1, 0, -1}}},
    {{-1, 1, 1}, {{-1, 1, 0}, {-1, 0, 1}, {0, 1, 1}}},
    {{-1, 1, -1}, {{-1, 1, 0}, {0, 1, -1}, {-1, 0, -1}}},
    {{-1, -1, 1}, {{-1, -1, 0}, {0, -1, 1}, {-1, 0, 1}}},
    {{-1, -1, -1}, {{-1, -1, 0}, {-1, 0, -1}, {0, -1, -1}}},
};

// Each square lies across one axis. Its corners run around the rim, not diagonally, so the same
// list serves as a quad and as a closed outline.
static const Face cuboctahedronSquares[6] = {
    {{1, 0, 0}, {{1, 1, 0}, {1, 0, 1}, {1, -1, 0}, {1, 0, -1}}},
    {{-1, 0, 0}, {{-1, 1, 0}, {-1, 0, -1}, {-1, -1, 0}, {-1, 0, 1}}},
    {{0, 1, 0}, {{1, 1, 0}, {0, 1, -1}, {-1, 1, 0}, {0, 1, 1}}},
    {{0, -1, 0}, {{1, -1, 0}, {0, -1, 1}, {-1, -1, 0}, {0, -1, -1}}},
    {{0, 0, 1}, {{1, 0, 1}, {0, 1, 1}, {-1, 0, 1}, {0, -1, 1}}},
    {{0, 0, -1}, {{1, 0, -1}, {0, -1, -1}, {-1, 0, -1}, {0, 1, -1}}},
};

// Normal first, then the corners, all inside the caller's glBegin.
static void emitFace(const Face &face, int cornerCount, double normalScale, float a)
{
    // One normal holds for all corners of the face, so it looks flat even with smooth shading.
    glNormal3d(face.normal[0] * normalScale, face.normal[1] * normalScale, face.normal[2] * normalScale);
    for (int i = 0; i < cornerCount; ++i)
        glVertex3d(face.corners[i][0] * a, face.corners[i][1] * a, face.corners[i][2] * a);
}

static float cuboctahedronHalfEdge(void)
{
    // This is the tables' a, outerRadius / sqrt(2). With outerRadius 1 the corner (0.707, 0.707,
    // 0) lies at distance 1 from the centre, and the edges are 1 long as well.
    return (float)outerRadius * 0.70710677f;
}

static void solidCuboctahedron(void)
{
    float a = cuboctahedronHalfEdge();
    // A glBegin takes one primitive type, so triangles and squares go in separate batches.
    glBegin(GL_TRIANGLES);
    for (const Face &face : cuboctahedronTriangles)
        emitFace(face, 3, CORNER_NORMAL, a);
    glEnd();
    glBegin(GL_QUADS);
    for (const Face &face : cuboctahedronSquares)
        emitFace(face, 4, 1.0, a);
    glEnd();
}

// Every edge borders one square, so the six squares' outlines are all edges.
static void wireCuboctahedron(void)
{
    float a = cuboctahedronHalfEdge();
    for (const Face &face : cuboctahedronSquares) {
        // A loop per square: a single glBegin would join one square to the next. Six loops of four
        // give the 24 edges.
        glBegin(GL_LINE_LOOP);
        emitFace(face, 4, 1.0, a);
        glEnd();
    }
}

// The position is the shape index, so a new entry shifts those after it; CUBOCTAHEDRON_INDEX and
// NUM_SHAPES must be kept in step.
const ShapeEntry shapeTable[NUM_SHAPES] = {
    {"Tetrahedron", drawSolidTetrahedron, drawWireTetrahedron, PARAM_NONE},
    {"Cube", drawSolidCube, drawWireCube, PARAM_SIZE},
    {"Octahedron", drawSolidOctahedron, drawWireOctahedron, PARAM_NONE},
    {"Dodecahedron", drawSolidDodecahedron, drawWireDodecahedron, PARAM_NONE},
    {"RhombicDodecahedron", drawSolidRhombicDodecahedron, drawWireRhombicDodecahedron, PARAM_NONE},
    {"Icosahedron", drawSolidIcosahedron, drawWireIcosahedron, PARAM_NONE},
    {"SierpinskiSponge", drawSolidSierpinskiSponge, drawWireSierpinskiSponge, PARAM_SCALE},
    {"Teapot", drawSolidTeapot, drawWireTeapot, PARAM_SIZE},
    {"Teacup", drawSolidTeacup, drawWireTeacup, PARAM_SIZE},
    {"Teaspoon", drawSolidTeaspoon, drawWireTeaspoon, PARAM_SIZE},
    {"Torus", drawSolidTorus, drawWireTorus, PARAM_TORUS},
    {"Sphere", drawSolidSphere, drawWireSphere, PARAM_SPHERE},
    {"Cone", drawSolidCone, drawWireCone, PARAM_CONE},
    {"Cylinder", drawSolidCylinder, drawWireCylinder, PARAM_CYLINDER},
    {"Cuboctahedron", solidCuboctahedron, wireCuboctahedron, PARAM_SIZE},
};

// Counts stop at -1: a decrement happens only from 0 or more.
static void decrementToFloor(int *value)
{
    if (*value >= 0)
        --*value;
}

// Each count accepts both characters of a key on a US layout, so Shift does not matter.
void keyboard(unsigned char key, int x, int y)
{
    switch (key) {
    case 27:
    case 'q':
    case 'Q':
        // Only asks the loop to end; the handler still runs on to its last line, and glutMainLoop
        // returns to main later.
        glutLeaveMainLoop();
        break;
    case '+':
    case '=':
        ++slices;
        break;
    case '-':
    case '_':
        decrementToFloor(&slices);
        break;
    case '.':
    case '>':
        ++stacks;
        break;
    case ',':
    case '<':
        decrementToFloor(&stacks);
        break;
    case ')':
    case '0':
        ++depth;
        break;
    case '(':
    case '9':
        decrementToFloor(&depth);
        break;
    case 'i':
    case 'I':
        showInfo = !showInfo;
        break;
    case 'p':
    case 'P':
        perspective = !perspective;
        break;
    case 'r':
    case 'R':
        rotateTwoAxes = !rotateTwoAxes;
        break;
    case 's':
    case 'S':
        useShader = !useShader;
        // Switching the shader on could leave the cuboctahedron current, so it gives way to the
        // first shape. Stepping onto it later is handled in special.
        if (useShader && shapeIndex == CUBOCTAHEDRON_INDEX)
            shapeIndex = 0;
        break;
    case 'f':
    case 'F':
        flatShading = !flatShading;
        break;
    case 'n':
    case 'N':
        visualizeNormals = !visualizeNormals;
        break;
    default:
        break;
    }
    glutPostRedisplay();
}

// No redisplay here: the idle callback redraws all the time.
void special(int key, int x, int y)
{
    switch (key) {
    case GLUT_KEY_LEFT:
        // Factors of two are exact in binary, so Left then Right returns to the very same radius.
        innerRadius *= 0.5;
        break;
    case GLUT_KEY_RIGHT:
        innerRadius *= 2.0;
        break;
    case GLUT_KEY_UP:
        outerRadius *= 2.0;
        break;
    case GLUT_KEY_DOWN:
        outerRadius *= 0.5;
        break;
    case GLUT_KEY_PAGE_UP:
        ++shapeIndex;
        break;
    case GLUT_KEY_PAGE_DOWN:
        --shapeIndex;
        break;
    default:
        break;
    }
    if (shapeIndex < 0)
        shapeIndex = NUM_SHAPES - 1;
    if (shapeIndex > NUM_SHAPES - 1)
        shapeIndex = 0;
    // Must follow the wrap-around above. With the shader on, Page Down from 0 gives -1, wraps to
    // 14 and lands on 13; Page Up from 13 gives 14 and lands on 0. The direction of travel is
    // kept, so no shape is stuck behind the skipped one.
    if (useShader && shapeIndex == CUBOCTAHEDRON_INDEX)
        shapeIndex = key == GLUT_KEY_PAGE_UP ? 0 : CUBOCTAHEDRON_INDEX - 1;
}
