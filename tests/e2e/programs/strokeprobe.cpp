// A test program for stroke text. Its window shows white strokes on black,
// one unit per pixel: "II\nI" from (20, 250), then after it 'I', two codes
// outside the font and 'I' again. It prints what the calls reported and
// whether they left the GL state alone, then runs until closed.
//   strokeprobe            fixed-function, compatibility context
//   strokeprobe attrib     compatibility context, a shader fed through qw_coord
//   strokeprobe core       OpenGL 3.2 core context fed through qw_coord; only
//                          the string (a core profile has no modelview to move)
//   strokeprobe early      a stroke character before glutInit
#include <cstdio>
#include <cstring>
#include <string>

#include <quillwin/quillwin.h>
#include <GL/glext.h>

static const int SIZE = 400;
static enum { FIXED, ATTRIB, CORE } mode = FIXED;

static PFNGLCREATESHADERPROC gl_CreateShader;
static PFNGLSHADERSOURCEPROC gl_ShaderSource;
static PFNGLCOMPILESHADERPROC gl_CompileShader;
static PFNGLCREATEPROGRAMPROC gl_CreateProgram;
static PFNGLATTACHSHADERPROC gl_AttachShader;
static PFNGLLINKPROGRAMPROC gl_LinkProgram;
static PFNGLUSEPROGRAMPROC gl_UseProgram;
static PFNGLGETATTRIBLOCATIONPROC gl_GetAttribLocation;
static PFNGLGETVERTEXATTRIBIVPROC gl_GetVertexAttribiv;
static PFNGLGENVERTEXARRAYSPROC gl_GenVertexArrays;
static PFNGLBINDVERTEXARRAYPROC gl_BindVertexArray;
static PFNGLGENBUFFERSPROC gl_GenBuffers;
static PFNGLBINDBUFFERPROC gl_BindBuffer;
static GLint coordLocation = -1;

template <class Fn>
static void fetch(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(glutGetProcAddress(name));
}

// What stroke text must leave alone, as text.
static std::string stateText() {
    std::string s;
    auto ints = [&](GLenum what) {
        GLint v = 0;
        glGetIntegerv(what, &v);
        s += std::to_string(v) + " ";
    };
    ints(GL_ARRAY_BUFFER_BINDING);
    ints(GL_VERTEX_ARRAY_BINDING);
    ints(GL_CURRENT_PROGRAM);
    for (GLuint a = 0; a < 4; ++a) {
        GLint enabled = 0;
        gl_GetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        s += std::to_string(enabled) + " ";
    }
    if (mode != CORE) {
        for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY})
            s += std::to_string(glIsEnabled(array)) + " ";
        ints(GL_MATRIX_MODE);
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        for (GLfloat v : m)
            s += std::to_string(v) + " ";
    }
    return s;
}

static GLuint buildProgram(const char* vs, const char* fs) {
    GLuint v = gl_CreateShader(GL_VERTEX_SHADER), f = gl_CreateShader(GL_FRAGMENT_SHADER);
    gl_ShaderSource(v, 1, &vs, nullptr);
    gl_ShaderSource(f, 1, &fs, nullptr);
    gl_CompileShader(v);
    gl_CompileShader(f);
    GLuint p = gl_CreateProgram();
    gl_AttachShader(p, v);
    gl_AttachShader(p, f);
    gl_LinkProgram(p);
    return p;
}

static void setUp() {
    if (mode == CORE) {
        // No modelview: the shader puts the text's origin at (20, 250).
        GLuint p = buildProgram("#version 150\nin vec2 qw_coord;\n"
                                "void main() { gl_Position = vec4((qw_coord + vec2(20.0, 250.0)) / 200.0 - 1.0, "
                                "0.0, 1.0); }\n",
                                "#version 150\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n");
        gl_UseProgram(p);
        coordLocation = gl_GetAttribLocation(p, "qw_coord");
        // The program's own vertex array object and buffer stay bound.
        GLuint vao, buffer;
        gl_GenVertexArrays(1, &vao);
        gl_BindVertexArray(vao);
        gl_GenBuffers(1, &buffer);
        gl_BindBuffer(GL_ARRAY_BUFFER, buffer);
        return;
    }
    if (mode == ATTRIB) {
        GLuint p = buildProgram("#version 120\nattribute vec2 qw_coord;\n"
                                "void main() { gl_Position = gl_ModelViewProjectionMatrix * "
                                "vec4(qw_coord, 0.0, 1.0); }\n",
                                "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
        gl_UseProgram(p);
        coordLocation = gl_GetAttribLocation(p, "qw_coord");
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, SIZE, 0, SIZE, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    // A buffer of the program's own stays bound.
    GLuint buffer;
    gl_GenBuffers(1, &buffer);
    gl_BindBuffer(GL_ARRAY_BUFFER, buffer);
    glColor3f(1, 1, 1);
}

static void drawText() {
    glutSetVertexAttribCoord3(coordLocation);
    if (mode == CORE) {
        const std::string before = stateText();
        glutStrokeString(GLUT_STROKE_ROMAN, (const unsigned char*)"II\nI");
        std::printf("state %s\n", stateText() == before ? "same" : "changed");
        return;
    }
    glLoadIdentity();
    glTranslatef(20, 250, 0);
    // With the projection matrix current: the translation still goes to the modelview.
    glMatrixMode(GL_PROJECTION);
    const std::string before = stateText();
    glutStrokeString(GLUT_STROKE_ROMAN, (const unsigned char*)"II\nI");
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    std::printf("after string %.2f %.2f\n", m[12] - 20, m[13] - 250);
    glutStrokeCharacter(GLUT_STROKE_ROMAN, 'I');
    glutStrokeCharacter(GLUT_STROKE_ROMAN, 1);
    glutStrokeCharacter(GLUT_STROKE_ROMAN, 300);
    glutStrokeCharacter(GLUT_STROKE_ROMAN, 'I');
    glutStrokeCharacter((void*)0x1234, 'I');
    std::printf("state %s\n", stateText() == before ? "same" : "changed");
    glMatrixMode(GL_MODELVIEW);
}

static void display(void) {
    static bool first = true;
    if (first)
        setUp();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawText();
    if (first && mode == CORE) {
        // Without a coordinate location a core profile draws nothing: one warning for two calls.
        glutSetVertexAttribCoord3(-1);
        glutStrokeString(GLUT_STROKE_ROMAN, (const unsigned char*)"I");
        glutStrokeCharacter(GLUT_STROKE_ROMAN, 'I');
    }
    std::printf("error 0x%x\n", glGetError());
    glutSwapBuffers();
    if (first)
        std::printf("drawn\n");
    std::fflush(stdout);
    first = false;
}

int main(int argc, char** argv) {
    const char* arg = argc > 1 ? argv[1] : "";
    if (std::strcmp(arg, "early") == 0) {
        glutStrokeCharacter(GLUT_STROKE_ROMAN, 'I');
        std::printf("stroke before glutInit returned\n");
        return 0;
    }
    glutInit(&argc, argv);
    if (std::strcmp(arg, "attrib") == 0)
        mode = ATTRIB;
    if (std::strcmp(arg, "core") == 0) {
        mode = CORE;
        glutInitContextVersion(3, 2);
        glutInitContextProfile(GLUT_CORE_PROFILE);
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(SIZE, SIZE);
    glutCreateWindow("strokeprobe");
    fetch(gl_CreateShader, "glCreateShader");
    fetch(gl_ShaderSource, "glShaderSource");
    fetch(gl_CompileShader, "glCompileShader");
    fetch(gl_CreateProgram, "glCreateProgram");
    fetch(gl_AttachShader, "glAttachShader");
    fetch(gl_LinkProgram, "glLinkProgram");
    fetch(gl_UseProgram, "glUseProgram");
    fetch(gl_GetAttribLocation, "glGetAttribLocation");
    fetch(gl_GetVertexAttribiv, "glGetVertexAttribiv");
    fetch(gl_GenVertexArrays, "glGenVertexArrays");
    fetch(gl_BindVertexArray, "glBindVertexArray");
    fetch(gl_GenBuffers, "glGenBuffers");
    fetch(gl_BindBuffer, "glBindBuffer");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
