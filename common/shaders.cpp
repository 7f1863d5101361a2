/*
 * Compiles shaders and links programs through a copied table of GL entry points.
 * setShaderEntryPoints must run first, as the compile and link functions test haveEntryPoints
 * before they touch the table. compileShaderSource and createProgram build an object, then pass it
 * to compileAndCheck or linkAndCheck, which print the info log on failure.
 */
#include "shaders.h"

#include <stdio.h>
#include <stdlib.h>

#include "gl_errors.h"

static int stepReports = 0;

static ShaderEntryPoints gl;
static int haveEntryPoints = 0;

void setShaderEntryPoints(const ShaderEntryPoints *entryPoints)
{
    gl = *entryPoints;
    haveEntryPoints = 1;
}

static void stepDone(const char *label)
{
    // The drain also picks up errors raised before this step, so the label names where an error
    // was found, which may be later than its cause.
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
    // Keeps the buffer a valid string when the log is empty and getLog is not called.
    buffer[0] = '\0';
    if (length > 0)
        getLog(object, length, NULL, buffer);
    fprintf(stderr, format, buffer);
    free(buffer);
}

static void getShaderLog(GLuint shader, GLsizei length, GLsizei *written, GLchar *buffer)
{
    gl.getShaderInfoLog(shader, length, written, buffer);
}

static void getProgramLog(GLuint program, GLsizei length, GLsizei *written, GLchar *buffer)
{
    gl.getProgramInfoLog(program, length, written, buffer);
}

void compileAndCheck(GLuint shader)
{
    if (!haveEntryPoints)
        return;
    // Starting at 0 makes a status query that writes nothing count as a failure.
    GLint status = 0;
    gl.compileShader(shader);
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        GLint length = 0;
        gl.getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        printLog("compile log: %s\n", length, shader, getShaderLog);
    }
    stepDone("compileAndCheck");
}

GLuint compileShaderSource(GLenum type, GLsizei count, const char *const *strings)
{
    if (!haveEntryPoints)
        return 0;
    GLuint shader = gl.createShader(type);
    gl.shaderSource(shader, count, strings, NULL);
    // Reported before compiling, so errors from creating the shader or setting its source do not
    // appear under compileAndCheck.
    stepDone("compileShaderSource");
    compileAndCheck(shader);
    return shader;
}

void linkAndCheck(GLuint program)
{
    if (!haveEntryPoints)
        return;
    GLint status = 0;
    gl.linkProgram(program);
    gl.getProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0) {
        GLint length = 0;
        gl.getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        printLog("link log: %s\n", length, program, getProgramLog);
    }
    stepDone("linkAndCheck");
}

GLuint createProgram(GLuint vertexShader, GLuint fragmentShader)
{
    if (!haveEntryPoints)
        return 0;
    GLuint program = gl.createProgram();
    if (vertexShader != 0)
        gl.attachShader(program, vertexShader);
    if (fragmentShader != 0)
        gl.attachShader(program, fragmentShader);
    // The shaders stay attached and are not deleted here.
    stepDone("createProgram");
    linkAndCheck(program);
    return program;
}
