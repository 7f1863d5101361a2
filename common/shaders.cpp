#include "shaders.h"

#include <stdio.h>
#include <stdlib.h>

#include "gl_errors.h"

static int stepReports = 0;

static PFNGLCREATESHADERPROC pCreateShader;
static PFNGLSHADERSOURCEPROC pShaderSource;
static PFNGLCOMPILESHADERPROC pCompileShader;
static PFNGLGETSHADERIVPROC pGetShaderiv;
static PFNGLGETSHADERINFOLOGPROC pGetShaderInfoLog;
static PFNGLCREATEPROGRAMPROC pCreateProgram;
static PFNGLATTACHSHADERPROC pAttachShader;
static PFNGLLINKPROGRAMPROC pLinkProgram;
static PFNGLGETPROGRAMIVPROC pGetProgramiv;
static PFNGLGETPROGRAMINFOLOGPROC pGetProgramInfoLog;

// Fetches one entry point on first use. The programs check for the shader
// interface before building anything, so a miss here means a program used
// the helpers without that check: say which one is missing and stop rather
// than call through null.
static GLUTproc need(const char *name)
{
    GLUTproc entry = glutGetProcAddress(name);
    if (entry == NULL) {
        fprintf(stderr, "%s not found\n", name);
        exit(1);
    }
    return entry;
}

#define NEED(ptr, name)                              \
    do {                                             \
        if ((ptr) == NULL)                           \
            (ptr) = (decltype(ptr))need(name);       \
    } while (0)

static void stepDone(const char *label)
{
    if (stepReports)
        reportGlErrors(label);
}

void setShaderStepReports(int enabled)
{
    stepReports = enabled;
}

// Reads an info log into a fresh buffer and prints it with the given format.
// A log length of 0 prints an empty log; an allocation failure skips it.
static void printLog(const char *format, GLint length, GLuint object,
                     void (*getLog)(GLuint, GLsizei, GLsizei *, GLchar *))
{
    char *buffer = (char *)malloc(length > 0 ? (size_t)length : 1);
    if (buffer == NULL)
        return;
    buffer[0] = '\0';
    if (length > 0)
        getLog(object, length, NULL, buffer);
    fprintf(stderr, format, buffer);
    free(buffer);
}

static void getShaderLog(GLuint shader, GLsizei length, GLsizei *written, GLchar *buffer)
{
    pGetShaderInfoLog(shader, length, written, buffer);
}

static void getProgramLog(GLuint program, GLsizei length, GLsizei *written, GLchar *buffer)
{
    pGetProgramInfoLog(program, length, written, buffer);
}

void compileAndCheck(GLuint shader)
{
    NEED(pCompileShader, "glCompileShader");
    NEED(pGetShaderiv, "glGetShaderiv");
    NEED(pGetShaderInfoLog, "glGetShaderInfoLog");
    GLint status = 0;
    pCompileShader(shader);
    pGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        GLint length = 0;
        pGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        printLog("compile log: %s\n", length, shader, getShaderLog);
    }
    stepDone("compileAndCheck");
}

GLuint compileShaderSource(GLenum type, GLsizei count, const char *const *strings)
{
    NEED(pCreateShader, "glCreateShader");
    NEED(pShaderSource, "glShaderSource");
    GLuint shader = pCreateShader(type);
    pShaderSource(shader, count, strings, NULL);
    stepDone("compileShaderSource");
    compileAndCheck(shader);
    return shader;
}

void linkAndCheck(GLuint program)
{
    NEED(pLinkProgram, "glLinkProgram");
    NEED(pGetProgramiv, "glGetProgramiv");
    NEED(pGetProgramInfoLog, "glGetProgramInfoLog");
    GLint status = 0;
    pLinkProgram(program);
    pGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0) {
        GLint length = 0;
        pGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        printLog("link log: %s\n", length, program, getProgramLog);
    }
    stepDone("linkAndCheck");
}

GLuint createProgram(GLuint vertexShader, GLuint fragmentShader)
{
    NEED(pCreateProgram, "glCreateProgram");
    NEED(pAttachShader, "glAttachShader");
    GLuint program = pCreateProgram();
    if (vertexShader != 0)
        pAttachShader(program, vertexShader);
    if (fragmentShader != 0)
        pAttachShader(program, fragmentShader);
    stepDone("createProgram");
    linkAndCheck(program);
    return program;
}
