// Building GLSL shaders and programs through the entry points the program
// fetched itself (the programs link only OpenGL 1.x directly) and handed in.
// Compile and link failures print the info log and are otherwise tolerated:
// the object is returned all the same.
#ifndef QW_COMMON_SHADERS_H
#define QW_COMMON_SHADERS_H

#include <quillwin/quillwin.h>

// The entry points the helpers call.
struct ShaderEntryPoints {
    PFNGLCREATESHADERPROC createShader;
    PFNGLSHADERSOURCEPROC shaderSource;
    PFNGLCOMPILESHADERPROC compileShader;
    PFNGLGETSHADERIVPROC getShaderiv;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLATTACHSHADERPROC attachShader;
    PFNGLLINKPROGRAMPROC linkProgram;
    PFNGLGETPROGRAMIVPROC getProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog;
};

// Hands in the program's own entry points, every one non-null, before the
// first helper call; the helpers keep a copy and fetch nothing. Until then
// they do nothing and return 0.
void setShaderEntryPoints(const ShaderEntryPoints *entryPoints);

// Compiles the shader; on failure writes "compile log: %s" with its info log
// to standard error.
void compileAndCheck(GLuint shader);

// glCreateShader(type), glShaderSource(count strings, no lengths), then
// compileAndCheck. Returns the shader object.
GLuint compileShaderSource(GLenum type, GLsizei count, const char *const *strings);

// Links the program; on failure writes "link log: %s" with its info log to
// standard error.
void linkAndCheck(GLuint program);

// glCreateProgram, attaches each shader that is not 0 (vertex first), then
// linkAndCheck. Returns the program object.
GLuint createProgram(GLuint vertexShader, GLuint fragmentShader);

// With a non-zero argument every helper above also reports GL errors after
// its own steps, labelled with its name ("compileShaderSource",
// "compileAndCheck", "createProgram", "linkAndCheck"). Off at start.
void setShaderStepReports(int enabled);

#endif
