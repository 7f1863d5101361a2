// coretri: one smooth-shaded triangle drawn with buffers and shaders only,
// normally in an OpenGL 3.1 forward-compatible debug context.
#include <quillwin/quillwin.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gl_errors.h"
#include "shaders.h"

// Entry points beyond OpenGL 1.1, fetched through the toolkit.
static PFNGLGENVERTEXARRAYSPROC gl_GenVertexArrays;
static PFNGLBINDVERTEXARRAYPROC gl_BindVertexArray;
static PFNGLGENBUFFERSPROC gl_GenBuffers;
static PFNGLBINDBUFFERPROC gl_BindBuffer;
static PFNGLBUFFERDATAPROC gl_BufferData;
static PFNGLCREATESHADERPROC gl_CreateShader;
static PFNGLSHADERSOURCEPROC gl_ShaderSource;
static PFNGLCOMPILESHADERPROC gl_CompileShader;
static PFNGLCREATEPROGRAMPROC gl_CreateProgram;
static PFNGLATTACHSHADERPROC gl_AttachShader;
static PFNGLLINKPROGRAMPROC gl_LinkProgram;
static PFNGLUSEPROGRAMPROC gl_UseProgram;
static PFNGLGETSHADERIVPROC gl_GetShaderiv;
static PFNGLGETSHADERINFOLOGPROC gl_GetShaderInfoLog;
static PFNGLGETPROGRAMIVPROC gl_GetProgramiv;
static PFNGLGETPROGRAMINFOLOGPROC gl_GetProgramInfoLog;
static PFNGLGETATTRIBLOCATIONPROC gl_GetAttribLocation;
static PFNGLVERTEXATTRIBPOINTERPROC gl_VertexAttribPointer;
static PFNGLENABLEVERTEXATTRIBARRAYPROC gl_EnableVertexAttribArray;
static PFNGLGETUNIFORMLOCATIONPROC gl_GetUniformLocation;
static PFNGLUNIFORMMATRIX4FVPROC gl_UniformMatrix4fv;

// Made by initBuffer(). The vertex array stays bound from then on, while triangle() binds the
// buffer again before each draw.
static GLuint vertexArray;
static GLuint vertexBuffer;
// Looked up by name in initShader() once the program is linked, then used by triangle() to feed
// the uniform and the two attributes.
static GLint projectionLocation;
static GLint colorLocation;
static GLint vertexLocation;

// Column-major orthographic projection; all 0 until the first reshape.
static GLfloat projection[16];

// Interleaved red, green, blue, x, y per vertex.
static const GLfloat vertexData[15] = {
    1.0f, 0.0f, 0.0f, 5.0f, 5.0f,
    0.0f, 1.0f, 0.0f, 25.0f, 5.0f,
    0.0f, 0.0f, 1.0f, 5.0f, 25.0f,
};

// Applies the projection alone, so vertex positions are in the units that reshape() sets up.
// initShader() repeats the number of strings as a literal 10: adding or removing a line means
// changing it there as well.
static const char *vertexShaderSource[10] = {
    "#version 140\n",
    "uniform mat4 qw_ProjectionMatrix;\n",
    "in vec4 qw_Color;\n",
    "in vec4 qw_Vertex;\n",
    "smooth out vec4 qw_SmoothColor;\n",
    "void main()\n",
    "{\n",
    "   qw_SmoothColor = qw_Color;\n",
    "   gl_Position = qw_ProjectionMatrix * qw_Vertex;\n",
    "}\n",
};

// The input must match the vertex stage's output in name and type, or the two stages do not link;
// smooth blends the corner colours across the triangle. The count 7 is repeated in initShader().
static const char *fragmentShaderSource[7] = {
    "#version 140\n",
    "smooth in vec4 qw_SmoothColor;\n",
    "out vec4 qw_FragColor;\n",
    "void main(void)\n",
    "{\n",
    "   qw_FragColor = qw_SmoothColor;\n",
    "}\n",
};

// decltype gives the generic address the type of the pointer it is stored in, so one macro serves
// entry points of every signature.
#define FETCH(ptr, name) ((ptr) = (decltype(ptr))glutGetProcAddress(name))

// Needs a current context, so it runs after glutCreateWindow(). The pointers are fetched in three
// groups and each group is checked as a whole: one null pointer prints all the names of its group
// and ends the process with status 1, before anything is called through it.
static void fetchGlEntryPoints(void)
{
    FETCH(gl_GenVertexArrays, "glGenVertexArrays");
    FETCH(gl_BindVertexArray, "glBindVertexArray");
    if (!gl_GenVertexArrays || !gl_BindVertexArray) {
        fprintf(stderr, "glGenVertexArrays or glBindVertexArray not found");
        exit(1);
    }

    FETCH(gl_GenBuffers, "glGenBuffers");
    FETCH(gl_BindBuffer, "glBindBuffer");
    FETCH(gl_BufferData, "glBufferData");
    if (!gl_GenBuffers || !gl_BindBuffer || !gl_BufferData) {
        fprintf(stderr, "glGenBuffers, glBindBuffer or glBufferData not found");
        exit(1);
    }

    FETCH(gl_CreateShader, "glCreateShader");
    FETCH(gl_ShaderSource, "glShaderSource");
    FETCH(gl_CompileShader, "glCompileShader");
    FETCH(gl_CreateProgram, "glCreateProgram");
    FETCH(gl_AttachShader, "glAttachShader");
    FETCH(gl_LinkProgram, "glLinkProgram");
    FETCH(gl_UseProgram, "glUseProgram");
    FETCH(gl_GetShaderiv, "glGetShaderiv");
    FETCH(gl_GetShaderInfoLog, "glGetShaderInfoLog");
    FETCH(gl_GetProgramiv, "glGetProgramiv");
    FETCH(gl_GetProgramInfoLog, "glGetProgramInfoLog");
    FETCH(gl_GetAttribLocation, "glGetAttribLocation");
    FETCH(gl_VertexAttribPointer, "glVertexAttribPointer");
    FETCH(gl_EnableVertexAttribArray, "glEnableVertexAttribArray");
    FETCH(gl_GetUniformLocation, "glGetUniformLocation");
    FETCH(gl_UniformMatrix4fv, "glUniformMatrix4fv");
    if (!gl_CreateShader || !gl_ShaderSource || !gl_CompileShader || !gl_CreateProgram ||
        !gl_AttachShader || !gl_LinkProgram || !gl_UseProgram || !gl_GetShaderiv ||
        !gl_GetShaderInfoLog || !gl_GetProgramiv || !gl_GetProgramInfoLog ||
        !gl_GetAttribLocation || !gl_VertexAttribPointer || !gl_EnableVertexAttribArray ||
        !gl_GetUniformLocation || !gl_UniformMatrix4fv) {
        fprintf(stderr,
                "glCreateShader, glShaderSource, glCompileShader, glCreateProgram, glAttachShader, "
                "glLinkProgram, glUseProgram, glGetShaderiv, glGetShaderInfoLog, glGetProgramiv, "
                "glGetProgramInfoLog, glGetAttribLocation, glVertexAttribPointer, "
                "glEnableVertexAttribArray, glGetUniformLocation or glUniformMatrix4fv not found");
        exit(1);
    }
    // The shader helpers work through their own set of pointers, which must be handed over before
    // initShader() uses them. The initialisers are positional, so their order has to follow the
    // members of ShaderEntryPoints.
    const ShaderEntryPoints helpers = {gl_CreateShader, gl_ShaderSource,     gl_CompileShader,
                                       gl_GetShaderiv,  gl_GetShaderInfoLog, gl_CreateProgram,
                                       gl_AttachShader, gl_LinkProgram,      gl_GetProgramiv,
                                       gl_GetProgramInfoLog};
    setShaderEntryPoints(&helpers);
}

static void initBuffer(void)
{
    // A forward-compatible context has no default vertex array to draw with, so one must be bound
    // before the attributes are enabled and pointed at the buffer; it keeps those settings.
    gl_GenVertexArrays(1, &vertexArray);
    gl_BindVertexArray(vertexArray);
    gl_GenBuffers(1, &vertexBuffer);
    gl_BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // sizeof sees the whole array here, 15 floats of 4 bytes or 60 bytes; were vertexData a
    // pointer, it would give the size of the pointer.
    gl_BufferData(GL_ARRAY_BUFFER, sizeof vertexData, vertexData, GL_STATIC_DRAW);
    reportGlErrors("initBuffer");
}

static void initShader(void)
{
    GLuint vertexShader = compileShaderSource(GL_VERTEX_SHADER, 10, vertexShaderSource);
    GLuint fragmentShader = compileShaderSource(GL_FRAGMENT_SHADER, 7, fragmentShaderSource);
    GLuint program = createProgram(vertexShader, fragmentShader);
    // The program stays in use from here on, and triangle() relies on that when it sets the
    // uniform.
    gl_UseProgram(program);
    projectionLocation = gl_GetUniformLocation(program, "qw_ProjectionMatrix");
    colorLocation = gl_GetAttribLocation(program, "qw_Color");
    gl_EnableVertexAttribArray(colorLocation);
    vertexLocation = gl_GetAttribLocation(program, "qw_Vertex");
    gl_EnableVertexAttribArray(vertexLocation);
    reportGlErrors("initShader");
}

static void initRendering(void)
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    reportGlErrors("initRendering");
}

static void init(void)
{
    // The entry points come first because the buffer and shader steps call through them, and the
    // vertex array from initBuffer() must be bound when initShader() enables the attributes.
    fetchGlEntryPoints();
    initBuffer();
    initShader();
    initRendering();
}

// glGetString() needs a current context, hence the call after glutCreateWindow(). The lines are
// flushed before init() gets a chance to end the process.
static void dumpInfo(void)
{
    printf("Vendor: %s\n", (const char *)glGetString(GL_VENDOR));
    printf("Renderer: %s\n", (const char *)glGetString(GL_RENDERER));
    printf("Version: %s\n", (const char *)glGetString(GL_VERSION));
    printf("GLSL: %s\n", (const char *)glGetString(GL_SHADING_LANGUAGE_VERSION));
    fflush(stdout);
    reportGlErrors("dumpInfo");
}

// Writes the matrix column by column, with the scale on the diagonal and the translation in
// elements 12 to 14. The limits of each pair must differ, or a division by zero results. For 0 to
// 30 across, m[0] is 2/30 and m[12] is -1, so x = 5 lands at about -0.667 and x = 25 at 0.667.
static void orthoProjection(GLfloat *m, GLfloat left, GLfloat right, GLfloat bottom, GLfloat top,
                            GLfloat nearValue, GLfloat farValue)
{
    memset(m, 0, 16 * sizeof *m);
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (farValue - nearValue);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(farValue + nearValue) / (farValue - nearValue);
    m[15] = 1.0f;
}

static void orthoProjection2D(GLfloat *m, GLfloat left, GLfloat right, GLfloat bottom, GLfloat top)
{
    // These depth limits make m[10] -1 and m[14] 0, which puts vertices with z = 0 in the middle
    // of the depth range.
    orthoProjection(m, left, right, bottom, top, -1.0f, 1.0f);
}

static void triangle(void)
{
    // Sent at every draw, so reshape() only has to update the array. GL_FALSE leaves the matrix
    // untransposed, as it is column-major already.
    gl_UniformMatrix4fv(projectionLocation, 1, GL_FALSE, projection);
    gl_BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Each vertex takes 5 floats or 20 bytes, with the colour at byte 0 and the position at byte
    // 12. The last arguments are offsets into the buffer bound just above, not addresses. Missing
    // components of the vec4 inputs are filled in as z = 0 and w or alpha = 1.
    gl_VertexAttribPointer(colorLocation, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(GLfloat), (const GLvoid *)0);
    gl_VertexAttribPointer(vertexLocation, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(GLfloat),
                           (const GLvoid *)(3 * sizeof(GLfloat)));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    reportGlErrors("triangle");
}

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    triangle();
    // The display mode asks for no double buffering, so the drawing is flushed rather than
    // swapped.
    glFlush();
    reportGlErrors("display");
}

static void reshape(int width, int height)
{
    glViewport(0, 0, width, height);
    // A collapsed window has nothing to show; keep the last projection
    // rather than divide by zero.
    if (width > 0 && height > 0) {
        // The shorter side spans 30 units and the longer one proportionally more, so the triangle
        // keeps its shape and fits. A window of 1000 by 500 pixels shows 60 by 30 units; a square
        // one takes the second branch and shows 30 by 30.
        if (height < width)
            orthoProjection2D(projection, 0.0f, 30.0f * (GLfloat)width / (GLfloat)height, 0.0f, 30.0f);
        else
            orthoProjection2D(projection, 0.0f, 30.0f, 0.0f, 30.0f * (GLfloat)height / (GLfloat)width);
    }
    reportGlErrors("reshape");
}

static void keyboard(unsigned char key, int x, int y)
{
    // 27 is the Escape key. exit() ends the process from inside the main loop, so main() does not
    // reach its return.
    if (key == 27)
        exit(0);
}

static void menu(int value)
{
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, NULL, _IOLBF, 0);

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA);
    // Tested after glutInit(), which can take the toolkit's own options out of argv. With
    // "classic" as the sole argument no context version is requested. The request has to precede
    // glutCreateWindow(), which creates the context.
    if (!(argc == 2 && strcmp(argv[1], "classic") == 0)) {
        glutInitContextVersion(3, 1);
        glutInitContextFlags(GLUT_FORWARD_COMPATIBLE | GLUT_DEBUG);
    }
    glutInitWindowSize(500, 500);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    dumpInfo();
    init();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    // The new menu becomes the current one, so the entries go into it.
    int triangleMenu = glutCreateMenu(menu);
    glutAddMenuEntry("Sub menu A1 (01)", 1);
    glutAddMenuEntry("Sub menu A2 (02)", 2);
    glutAddMenuEntry("Sub menu A3 (03)", 3);
    glutSetMenu(triangleMenu);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    glutMainLoop();
    return 0;
}
