// The programs' shared GL helpers (common/): GL error reports and shader
// building, on a real context of a toolkit window. Each case runs in a child
// process, so the toolkit started there leaves this process untouched.
#include <gtest/gtest.h>
#include <quillwin/quillwin.h>

#include <GL/glx.h>

#include <cstdlib>

#include "gl_errors.h"
#include "shaders.h"

namespace {

// The helpers' entry points, looked up by `lookup`, as a program hands them in.
template <class Lookup>
void handInEntryPoints(Lookup lookup) {
    ShaderEntryPoints e;
    e.createShader = (PFNGLCREATESHADERPROC)lookup("glCreateShader");
    e.shaderSource = (PFNGLSHADERSOURCEPROC)lookup("glShaderSource");
    e.compileShader = (PFNGLCOMPILESHADERPROC)lookup("glCompileShader");
    e.getShaderiv = (PFNGLGETSHADERIVPROC)lookup("glGetShaderiv");
    e.getShaderInfoLog = (PFNGLGETSHADERINFOLOGPROC)lookup("glGetShaderInfoLog");
    e.createProgram = (PFNGLCREATEPROGRAMPROC)lookup("glCreateProgram");
    e.attachShader = (PFNGLATTACHSHADERPROC)lookup("glAttachShader");
    e.linkProgram = (PFNGLLINKPROGRAMPROC)lookup("glLinkProgram");
    e.getProgramiv = (PFNGLGETPROGRAMIVPROC)lookup("glGetProgramiv");
    e.getProgramInfoLog = (PFNGLGETPROGRAMINFOLOGPROC)lookup("glGetProgramInfoLog");
    setShaderEntryPoints(&e);
}

// A toolkit window with its context current, in the child process, and the
// helpers' entry points fetched through the toolkit.
void openWindow() {
    int argc = 1;
    char name[] = "gl_helpers_test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutCreateWindow("gl helpers");
    handInEntryPoints(glutGetProcAddress);
}

// A GL context made with GLX alone: the toolkit is never started.
void openContextWithoutToolkit() {
    Display* display = XOpenDisplay(nullptr);
    int attributes[] = {GLX_RGBA, None};
    XVisualInfo* visual = display ? glXChooseVisual(display, DefaultScreen(display), attributes) : nullptr;
    if (!visual)
        std::exit(5);
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    Window window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, 16, 16, 0, visual->depth,
                                  InputOutput, visual->visual, CWColormap, &wa);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    if (!context || !glXMakeCurrent(display, window, context))
        std::exit(6);
}

void reportCase() {
    openWindow();
    reportGlErrors("quiet");  // nothing queued: nothing printed
    glEnable(0x7FFF);         // not a capability
    reportGlErrors("triangle");
    reportGlErrors("after");  // already drained
    std::exit(0);
}

void failureCase() {
    openWindow();
    const char* broken[] = {"void main() { this is not a shader; }\n"};
    GLuint shader = compileShaderSource(GL_VERTEX_SHADER, 1, broken);
    if (shader == 0)
        std::exit(2);
    GLuint program = createProgram(shader, 0);
    std::exit(program != 0 ? 0 : 3);
}

void workingCase() {
    openWindow();
    setShaderStepReports(1);
    const char* vertex[] = {"void main()\n", "{\n", "    gl_Position = gl_Vertex;\n", "}\n"};
    const char* fragment[] = {"void main()\n", "{\n", "    gl_FragColor = vec4(1.0);\n", "}\n"};
    GLuint vs = compileShaderSource(GL_VERTEX_SHADER, 4, vertex);
    GLuint fs = compileShaderSource(GL_FRAGMENT_SHADER, 4, fragment);
    GLuint program = createProgram(vs, fs);
    GLint linked = 0;
    auto getProgramiv = (PFNGLGETPROGRAMIVPROC)glutGetProcAddress("glGetProgramiv");
    getProgramiv(program, GL_LINK_STATUS, &linked);
    // With step reports on, an error left by the program itself is named
    // after the helper step that found it.
    glEnable(0x7FFF);
    compileAndCheck(vs);
    std::exit(linked ? 0 : 4);
}

// The helpers call only what the program handed in: they work where the
// toolkit, which they would otherwise have to fetch through, never started.
void handedInCase() {
    openContextWithoutToolkit();
    handInEntryPoints([](const char* name) { return glXGetProcAddress((const GLubyte*)name); });
    const char* vertex[] = {"void main() { gl_Position = gl_Vertex; }\n"};
    const char* fragment[] = {"void main() { gl_FragColor = vec4(1.0); }\n"};
    GLuint program = createProgram(compileShaderSource(GL_VERTEX_SHADER, 1, vertex),
                                   compileShaderSource(GL_FRAGMENT_SHADER, 1, fragment));
    GLint linked = 0;
    auto getProgramiv = (PFNGLGETPROGRAMIVPROC)glXGetProcAddress((const GLubyte*)"glGetProgramiv");
    getProgramiv(program, GL_LINK_STATUS, &linked);
    std::exit(program != 0 && linked ? 0 : 4);
}

class GlHelpers : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(GlHelpers, ReportGlErrorsNamesTheStageAndDrainsTheQueue) {
    EXPECT_EXIT(reportCase(), testing::ExitedWithCode(0), "^GL error 0x500 detected in triangle\n$");
}

TEST_F(GlHelpers, CompileAndLinkFailuresPrintTheirLogsAndGoOn) {
    EXPECT_EXIT(failureCase(), testing::ExitedWithCode(0), "^compile log: .+\n(.*\n)*link log: .*\n$");
}

TEST_F(GlHelpers, AWorkingShaderPairBuildsSilentlyEvenWithStepReports) {
    EXPECT_EXIT(workingCase(), testing::ExitedWithCode(0), "^GL error 0x500 detected in compileAndCheck\n$");
}

TEST_F(GlHelpers, TheHelpersBuildThroughTheEntryPointsHandedIn) {
    EXPECT_EXIT(handedInCase(), testing::ExitedWithCode(0), "^$");
}

}  // namespace
