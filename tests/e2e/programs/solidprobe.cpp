// A test program for the built-in solids. In its first display it draws
// each solid directly and from a display list and prints, per solid, how
// many pixels it covered, whether the list drew the same pixels and whether
// the GL state came back as it was.
//   solidprobe            fixed-function feeding, compatibility context
//   solidprobe core       OpenGL 3.2 core context, fed through attribute locations
//   solidprobe early      a solid before glutInit: reported as misuse
//   solidprobe stay       fixed-function probes, then keeps running until closed
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <quillwin/quillwin.h>
#include <GL/glext.h>

// Draws the toolkit's solids into a small window and judges them by reading the pixels and GL
// state back. main picks the mode, creates the window and loads the GL entry points; the first
// display call then runs one setup function and the probes for that mode, printing a line for each
// result. The probes share the context that setup prepared, so their order matters: setup comes
// first, and a probe that changes a toolkit option has to put it back or run last. Pixels are read
// before the buffers are swapped.
static const int SIZE = 96;
static bool coreMode = false;
static bool stay = false;

// Entry points looked up at run time. They are null until main has created the window and called
// fetch for each, so nothing that uses them, stateText included, may run earlier.
static PFNGLGENBUFFERSPROC gl_GenBuffers;
static PFNGLBINDBUFFERPROC gl_BindBuffer;
static PFNGLGENVERTEXARRAYSPROC gl_GenVertexArrays;
static PFNGLBINDVERTEXARRAYPROC gl_BindVertexArray;
static PFNGLCREATESHADERPROC gl_CreateShader;
static PFNGLSHADERSOURCEPROC gl_ShaderSource;
static PFNGLCOMPILESHADERPROC gl_CompileShader;
static PFNGLCREATEPROGRAMPROC gl_CreateProgram;
static PFNGLATTACHSHADERPROC gl_AttachShader;
static PFNGLLINKPROGRAMPROC gl_LinkProgram;
static PFNGLUSEPROGRAMPROC gl_UseProgram;
static PFNGLGETATTRIBLOCATIONPROC gl_GetAttribLocation;
static PFNGLGETVERTEXATTRIBIVPROC gl_GetVertexAttribiv;

// Fn is deduced from the pointer passed in, so the cast always matches the variable's type. A
// failed lookup ends the process with status 2, which lets the rest of the code call the pointers
// without checking them.
template <class Fn>
static void fetch(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(glutGetProcAddress(name));
    if (!fn) {
        std::printf("missing %s\n", name);
        std::exit(2);
    }
}

// At file scope because the table's lambdas must capture nothing to convert to plain function
// pointers.
static double spongeOffset[3] = {0, 0, 0};

// draw takes no arguments, so solids with different parameter lists fit in one table; the
// parameters are fixed inside each lambda.
struct Solid {
    const char* name;
    void (*draw)();
};

// The commas in a call such as glutSolidSphere(1.2, 24, 12) sit inside its own parentheses, so the
// preprocessor still sees a single argument.
#define SOLID(name, call) {name, [] { call; }}
static const Solid solids[] = {
    SOLID("SolidCube", glutSolidCube(1.5)), SOLID("WireCube", glutWireCube(1.5)),
    SOLID("SolidTetrahedron", glutSolidTetrahedron()), SOLID("WireTetrahedron", glutWireTetrahedron()),
    SOLID("SolidOctahedron", glutSolidOctahedron()), SOLID("WireOctahedron", glutWireOctahedron()),
    SOLID("SolidDodecahedron", glutSolidDodecahedron()), SOLID("WireDodecahedron", glutWireDodecahedron()),
    SOLID("SolidIcosahedron", glutSolidIcosahedron()), SOLID("WireIcosahedron", glutWireIcosahedron()),
    SOLID("SolidRhombicDodecahedron", glutSolidRhombicDodecahedron()),
    SOLID("WireRhombicDodecahedron", glutWireRhombicDodecahedron()),
    SOLID("SolidSierpinskiSponge", glutSolidSierpinskiSponge(3, spongeOffset, 1.5)),
    SOLID("WireSierpinskiSponge", glutWireSierpinskiSponge(3, spongeOffset, 1.5)),
    SOLID("SolidSphere", glutSolidSphere(1.2, 24, 12)), SOLID("WireSphere", glutWireSphere(1.2, 24, 12)),
    SOLID("SolidCone", glutSolidCone(1.0, 1.5, 16, 3)), SOLID("WireCone", glutWireCone(1.0, 1.5, 16, 3)),
    SOLID("SolidCylinder", glutSolidCylinder(0.8, 1.5, 16, 3)),
    SOLID("WireCylinder", glutWireCylinder(0.8, 1.5, 16, 3)),
    SOLID("SolidTorus", glutSolidTorus(0.3, 1.0, 12, 24)), SOLID("WireTorus", glutWireTorus(0.3, 1.0, 12, 24)),
    SOLID("SolidTeapot", glutSolidTeapot(1.0)), SOLID("WireTeapot", glutWireTeapot(1.0)),
    SOLID("SolidTeacup", glutSolidTeacup(1.5)), SOLID("WireTeacup", glutWireTeacup(1.5)),
    SOLID("SolidTeaspoon", glutSolidTeaspoon(1.5)), SOLID("WireTeaspoon", glutWireTeaspoon(1.5)),
};

// The state a solid must leave alone, as text so differences print plainly.
static std::string stateText() {
    std::string s;
    // Leaves room for four values but records the first, which is enough for the single-valued
    // states asked for here.
    auto ints = [&](const char* name, GLenum what) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(what, v);
        s += std::string(name) + "=" + std::to_string(v[0]) + " ";
    };
    // Sixteen slots hold the largest state read, a 4x4 matrix. The first value follows "=" and the
    // rest follow commas, as in "colour=0.25,0.5,0.75,1". %g keeps six significant digits, so
    // smaller differences do not count as a change.
    auto floats = [&](const char* name, GLenum what, int n) {
        GLfloat v[16];
        glGetFloatv(what, v);
        s += name;
        for (int i = 0; i < n; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%g", i ? "," : "=", v[i]);
            s += buf;
        }
        s += " ";
    };
    ints("arrayBuffer", GL_ARRAY_BUFFER_BINDING);
    ints("elementBuffer", GL_ELEMENT_ARRAY_BUFFER_BINDING);
    ints("vertexArray", GL_VERTEX_ARRAY_BINDING);
    ints("program", GL_CURRENT_PROGRAM);
    ints("frontFace", GL_FRONT_FACE);
    for (GLuint a = 0; a < 4; ++a) {
        GLint enabled = 0;
        gl_GetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        s += "attrib" + std::to_string(a) + "=" + std::to_string(enabled) + " ";
    }
    // A core profile has no client arrays, current colour, matrix stacks or display lists. Asking
    // for them there would raise GL errors that the probes would then report against a solid.
    if (!coreMode) {
        for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY})
            s += std::to_string(glIsEnabled(array)) + " ";
        GLvoid* pointer = nullptr;
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
        s += "vertexPointer=" + std::to_string(reinterpret_cast<uintptr_t>(pointer)) + " ";
        floats("colour", GL_CURRENT_COLOR, 4);
        floats("normal", GL_CURRENT_NORMAL, 3);
        floats("texCoord", GL_CURRENT_TEXTURE_COORDS, 4);
        floats("modelview", GL_MODELVIEW_MATRIX, 16);
        floats("projection", GL_PROJECTION_MATRIX, 16);
        ints("matrixMode", GL_MATRIX_MODE);
        // Zero unless a list is being compiled, so a solid that left one open would show up here.
        ints("list", GL_LIST_INDEX);
    }
    return s;
}

static std::vector<unsigned char> readPixels() {
    // 96 x 96 pixels of 4 bytes make 36,864 bytes. A row is 384 bytes, a multiple of GL's default
    // pack alignment of 4, so no padding is written and the buffer is exactly large enough.
    std::vector<unsigned char> p(SIZE * SIZE * 4);
    glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

static int covered(const std::vector<unsigned char>& p) {
    int n = 0;
    // A pixel counts once if its red, green or blue is not zero. Alpha is left out because the
    // background is cleared to alpha 1 and would otherwise count as covered.
    for (size_t i = 0; i < p.size(); i += 4)
        n += p[i] || p[i + 1] || p[i + 2];
    return n;
}

// Depth is cleared along with colour; otherwise the depths left by one solid could hide parts of
// the next.
static void clearFrame() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

static GLuint shaderProgram;

static void setUpCore() {
    // The scale matches the projection in setUpFixed: x or y of 2.5 becomes 1.0, the edge of the
    // view, and z is negated so that larger z is nearer. The view is not rotated here.
    const char* vs =
        "#version 150\n"
        "in vec3 qw_coord; in vec3 qw_normal; out vec3 n;\n"
        "void main() { n = qw_normal; gl_Position = vec4(qw_coord * vec3(0.4, 0.4, -0.1), 1.0); }\n";
    // The absolute value keeps negative normal components from being clamped to black. A unit
    // normal has at least one component of 0.57 or more, so a drawn pixel cannot be mistaken for
    // background by covered.
    const char* fs =
        "#version 150\n"
        "in vec3 n; out vec4 colour;\n"
        "void main() { colour = vec4(abs(normalize(n)), 1.0); }\n";
    GLuint v = gl_CreateShader(GL_VERTEX_SHADER), f = gl_CreateShader(GL_FRAGMENT_SHADER);
    gl_ShaderSource(v, 1, &vs, nullptr);
    gl_ShaderSource(f, 1, &fs, nullptr);
    gl_CompileShader(v);
    gl_CompileShader(f);
    shaderProgram = gl_CreateProgram();
    gl_AttachShader(shaderProgram, v);
    gl_AttachShader(shaderProgram, f);
    gl_LinkProgram(shaderProgram);
    gl_UseProgram(shaderProgram);
    // Tells the toolkit which attributes to feed. The locations are known only after linking, so
    // these calls must follow gl_LinkProgram.
    glutSetVertexAttribCoord3(gl_GetAttribLocation(shaderProgram, "qw_coord"));
    glutSetVertexAttribNormal(gl_GetAttribLocation(shaderProgram, "qw_normal"));
    // The program's own vertex array object and buffer stay bound throughout.
    GLuint vao, buffer;
    // Core drawing needs a vertex array object. Keeping names other than zero bound also means
    // that a solid which resets the bindings to 0, instead of restoring them, shows as a change in
    // stateText.
    gl_GenVertexArrays(1, &vao);
    gl_BindVertexArray(vao);
    gl_GenBuffers(1, &buffer);
    gl_BindBuffer(GL_ARRAY_BUFFER, buffer);
}

static void setUpFixed() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Five units span 96 pixels, about 19 pixels per unit, so a sphere of radius 1.2 is about 46
    // pixels across.
    glOrtho(-2.5, 2.5, -2.5, 2.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The later rotation reaches the vertices first: 30 degrees about y, then 20 about x.
    glRotated(20, 1, 0, 0);
    glRotated(30, 0, 1, 0);
    // With GL's default ambient light and material, even a face turned away from the light gets
    // 0.2 x 0.2 = 0.04, about 10 of 255, so covered still counts it.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Caller state that must survive: a buffer of its own bound, odd current values.
    GLuint buffer;
    gl_GenBuffers(1, &buffer);
    gl_BindBuffer(GL_ARRAY_BUFFER, buffer);
    // These differ from GL's initial values, so a solid that resets them to the defaults, and does
    // not restore them, is caught too.
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glNormal3f(0.0f, 0.6f, 0.8f);
    glTexCoord2f(0.25f, 0.75f);
}

static void probeSolids() {
    for (const Solid& s : solids) {
        clearFrame();
        // The two snapshots enclose the direct draw alone. State changed while compiling or
        // calling the list is not compared.
        std::string before = stateText();
        s.draw();
        std::string after = stateText();
        std::vector<unsigned char> direct = readPixels();
        // Stays true in a core context, where there are no display lists, so "same" in that mode
        // means that nothing was compared.
        bool listSame = true;
        if (!coreMode) {
            GLuint list = glGenLists(1);
            glNewList(list, GL_COMPILE);
            s.draw();
            glEndList();
            // GL_COMPILE records without drawing. Clearing here removes the direct drawing, so the
            // comparison sees what the list alone produces.
            clearFrame();
            glCallList(list);
            listSame = readPixels() == direct;
            glDeleteLists(list, 1);
        }
        // glGetError also clears the flag it returns. One call per solid covers the direct draw
        // and the list, and for the first solid the setup before it.
        std::printf("solid %s pixels %d list %s state %s error 0x%x\n", s.name, covered(direct),
                    listSame ? "same" : "differs", before == after ? "same" : "changed", glGetError());
        if (before != after)
            std::printf("  before %s\n  after  %s\n", before.c_str(), after.c_str());
    }
}

// Nonsense input draws nothing, silently, without GL errors; a mesh over
// the vertex limit is refused with one warning per call name.
static void probeBadInput() {
    clearFrame();
    // Only x is NaN, so a check that looked at y or z alone would miss it.
    double nanOffset[3] = {NAN, 0, 0};
    glutSolidSphere(1, 1, 4);
    glutSolidSphere(1, 4, 0);
    glutWireSphere(-1, 8, 8);
    glutSolidCone(1, NAN, 8, 8);
    glutSolidCylinder(1, INFINITY, 8, 8);
    glutSolidTorus(0.2, 1, 1, 8);
    glutSolidCube(-2);
    glutSolidTeapot(NAN);
    glutSolidSierpinskiSponge(-1, spongeOffset, 1);
    glutSolidSierpinskiSponge(2, nullptr, 1);
    glutSolidSierpinskiSponge(2, nanOffset, 1);
    std::printf("bad pixels %d error 0x%x\n", covered(readPixels()), glGetError());
    // Sends the line out before the calls that are expected to warn, so it does not wait in the
    // output buffer behind them.
    std::fflush(stdout);
    // Four calls under three names: the repeated solid sphere shows whether a second warning
    // appears for the same name. The frame is not cleared first, so pixels from the calls above
    // would be counted here as well.
    glutSolidSphere(1, 5000, 5000);
    glutSolidSphere(1, 5000, 5000);
    glutWireSphere(1, 3000, 3000);
    glutSolidSierpinskiSponge(11, spongeOffset, 1);
    std::printf("huge pixels %d error 0x%x\n", covered(readPixels()), glGetError());
}

// With the normals shown, lines stick out of the sphere's outline.
static void probeNormals() {
    clearFrame();
    glutSolidSphere(1.2, 24, 12);
    // The baseline for the comparison. Normal lines that fall within the sphere's outline add
    // nothing to the count, since those pixels are already covered.
    int plain = covered(readPixels());
    glutSetOption(GLUT_GEOMETRY_VISUALIZE_NORMALS, 1);
    clearFrame();
    glutSolidSphere(1.2, 24, 12);
    int withNormals = covered(readPixels());
    // The option outlives this function, so it must be switched off or later probes would draw
    // normals too.
    glutSetOption(GLUT_GEOMETRY_VISUALIZE_NORMALS, 0);
    std::printf("normals %s\n", withNormals > plain ? "more" : "not more");
}

// A sponge within the vertex limit whose normal lines are not: drawn
// without them, with one warning for the two calls.
static void probeNormalsOverTheLimit() {
    glutSetOption(GLUT_GEOMETRY_VISUALIZE_NORMALS, 1);
    clearFrame();
    glutSolidSierpinskiSponge(9, spongeOffset, 1.5);
    glutSolidSierpinskiSponge(9, spongeOffset, 1.5);
    std::printf("sponge without its normals pixels %d error 0x%x\n", covered(readPixels()), glGetError());
    glutSetOption(GLUT_GEOMETRY_VISUALIZE_NORMALS, 0);
}

// In a core context a solid without a coordinate location draws nothing
// and warns once.
static void probeNoLocation() {
    clearFrame();
    // The location is not set again afterwards, so later solids in this context would draw
    // nothing. That is why display runs this probe last in core mode.
    glutSetVertexAttribCoord3(-1);
    glutSolidSphere(1.2, 24, 12);
    glutSolidCube(1);
    std::printf("unfed pixels %d error 0x%x\n", covered(readPixels()), glGetError());
}

// A list compiled in another window still draws after that window, and
// the toolkit's buffers there, are gone.
static void probeListAfterItsWindowCloses() {
    int first = glutGetWindow();
    int second = glutCreateWindow("solidprobe 2");
    // The new window is now current and its context starts from GL's defaults, so depth test,
    // matrices and light are set again. Both windows need the same setup for their pixels to be
    // comparable.
    glEnable(GL_DEPTH_TEST);
    setUpFixed();
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glutSolidTeapot(1.0);
    glEndList();
    clearFrame();
    glutSolidTeapot(1.0);
    // The reference image comes from a direct draw in the second window, taken while that window
    // still exists.
    std::vector<unsigned char> there = readPixels();
    glutDestroyWindow(second);
    // The current window has just been destroyed, so the first must be selected before any further
    // GL call.
    glutSetWindow(first);
    clearFrame();
    glCallList(list);
    std::printf("list after its window closed %s error 0x%x\n", readPixels() == there ? "same" : "differs",
                glGetError());
    // Closing another window that drew solids frees its objects in its own
    // context and puts this one back.
    int third = glutCreateWindow("solidprobe 3");
    glutSolidSphere(1.0, 16, 8);
    // The reverse of the order used above: the first window is already current when the third is
    // destroyed, so the teapot drawn next shows whether its context is current again.
    glutSetWindow(first);
    glutDestroyWindow(third);
    clearFrame();
    glutSolidTeapot(1.0);
    std::printf("draw after another window closed %s error 0x%x\n", readPixels() == there ? "same" : "differs",
                glGetError());
}

static void display(void) {
    static bool done = false;
    if (!done) {
        // Set before the probes start, so that no further display call can run them again.
        done = true;
        glEnable(GL_DEPTH_TEST);
        if (coreMode) {
            setUpCore();
            probeSolids();
            probeNormals();
            probeNoLocation();
        } else {
            setUpFixed();
            probeSolids();
            probeBadInput();
            probeNormals();
            probeNormalsOverTheLimit();
            probeListAfterItsWindowCloses();
        }
        std::printf("done\n");
        std::fflush(stdout);
        // Leaving takes effect after this callback returns, so the swap below still happens. With
        // stay set, the loop goes on and later calls do just the swap.
        if (!stay)
            glutLeaveMainLoop();
    }
    glutSwapBuffers();
}

int main(int argc, char** argv) {
    // Checked before glutInit, so here the word must come first on the command line. The other
    // modes are read after glutInit has removed its own options.
    if (argc > 1 && std::strcmp(argv[1], "early") == 0) {
        glutSolidCube(1.0);
        std::printf("solid before glutInit returned\n");
        return 0;
    }
    glutInit(&argc, argv);
    coreMode = argc > 1 && std::strcmp(argv[1], "core") == 0;
    stay = argc > 1 && std::strcmp(argv[1], "stay") == 0;
    if (coreMode) {
        // Version and profile are used when a context is created, so they must be set before
        // glutCreateWindow.
        glutInitContextVersion(3, 2);
        glutInitContextProfile(GLUT_CORE_PROFILE);
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(SIZE, SIZE);
    glutCreateWindow("solidprobe");
    fetch(gl_GenBuffers, "glGenBuffers");
    fetch(gl_BindBuffer, "glBindBuffer");
    fetch(gl_GenVertexArrays, "glGenVertexArrays");
    fetch(gl_BindVertexArray, "glBindVertexArray");
    fetch(gl_CreateShader, "glCreateShader");
    fetch(gl_ShaderSource, "glShaderSource");
    fetch(gl_CompileShader, "glCompileShader");
    fetch(gl_CreateProgram, "glCreateProgram");
    fetch(gl_AttachShader, "glAttachShader");
    fetch(gl_LinkProgram, "glLinkProgram");
    fetch(gl_UseProgram, "glUseProgram");
    fetch(gl_GetAttribLocation, "glGetAttribLocation");
    fetch(gl_GetVertexAttribiv, "glGetVertexAttribiv");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
