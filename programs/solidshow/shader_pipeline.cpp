/*
 * Turns two GLSL sources, held as arrays of strings, into one linked program that lights a red
 * material with a single light fixed relative to the eye. loadShaderEntryPoints has to run first,
 * because the building and lookup code calls through the pointers it fetches and the shared
 * helpers receive their set from it. initShader then compiles, links and leaves its results in the
 * globals: the program, its locations and shaderStatus. The display reads that status to decide
 * whether to build, and uses the locations to feed matrices and vertices on each draw.
 */
#include "shader_pipeline.h"

#include <stdio.h>
#include <stdlib.h>

#include "gl_errors.h"
#include "shaders.h"

// All fifteen are fetched and checked at start-up; the building steps go
// through the shared helpers, which are handed ten of them.
static PFNGLCREATESHADERPROC gl_CreateShader;
static PFNGLSHADERSOURCEPROC gl_ShaderSource;
static PFNGLCOMPILESHADERPROC gl_CompileShader;
static PFNGLCREATEPROGRAMPROC gl_CreateProgram;
static PFNGLATTACHSHADERPROC gl_AttachShader;
static PFNGLLINKPROGRAMPROC gl_LinkProgram;
// Not static, like the two matrix uploads below: the display calls these three itself on each
// frame drawn through the shader.
PFNGLUSEPROGRAMPROC gl_UseProgram;
static PFNGLGETSHADERIVPROC gl_GetShaderiv;
static PFNGLGETSHADERINFOLOGPROC gl_GetShaderInfoLog;
static PFNGLGETPROGRAMIVPROC gl_GetProgramiv;
static PFNGLGETPROGRAMINFOLOGPROC gl_GetProgramInfoLog;
static PFNGLGETATTRIBLOCATIONPROC gl_GetAttribLocation;
static PFNGLGETUNIFORMLOCATIONPROC gl_GetUniformLocation;
PFNGLUNIFORMMATRIX4FVPROC gl_UniformMatrix4fv;
PFNGLUNIFORMMATRIX3FVPROC gl_UniformMatrix3fv;

GLuint shaderProgram = 0;
// The locations start at -1, which the GL also returns for an absent name. A uniform upload to
// location -1 is silently ignored, so a missing uniform raises no GL error when drawing.
GLint coordLocation = -1;
GLint normalLocation = -1;
GLint modelLocation = -1;
GLint projectionLocation = -1;
GLint normalMatrixLocation = -1;
int shaderStatus = 0;

// The GL joins these lines with nothing in between, so the source is one long
// line: block comments only, no directives, and no line may end in a word
// that the next one starts with.
static const char *vertexShaderLines[] = {
    "/* object space in, eye space out: the view is the identity */",
    "attribute vec3 qw_coord;",
    "attribute vec3 qw_normal;",
    "uniform mat4 m;",
    "uniform mat4 p;",
    "uniform mat3 m_3x3_inv_transp;",
    "varying vec4 position;",
    "varying vec3 varyingNormalDirection;",
    "void main()",
    "{",
    "  position = m * vec4(qw_coord, 1.0);",
    "  varyingNormalDirection = normalize(m_3x3_inv_transp * qw_normal);",
    "  gl_Position = (p * m) * vec4(qw_coord, 1.0);",
    "}",
};

// The light's w is 0, so the directional branch runs: attenuation is 1 and the attenuation and
// spot fields have no effect. L is (2, 5, 5) over its length 7.35, about (0.27, 0.68, 0.68). A
// fragment facing the eye, N = V = (0, 0, 1), has lambert 0.68, and its highlight 0.68 to the
// power 100 vanishes. Its red is therefore 0.2 + 0.68 = 0.88, with green and blue 0. The leading
// spaces matter in the joined text: they part "else" from the statement after it.
static const char *fragmentShaderLines[] = {
    "/* one light, Phong reflection evaluated per fragment */",
    "struct lightSource",
    "{",
    "  vec4 position;",
    "  vec4 diffuse;",
    "  vec4 specular;",
    "  float constantAttenuation;",
    "  float linearAttenuation;",
    "  float quadraticAttenuation;",
    "  float spotCutoff;",
    "  float spotExponent;",
    "  vec3 spotDirection;",
    "};",
    "const lightSource light0 = lightSource(",
    "  vec4(2.0, 5.0, 5.0, 0.0),",
    "  vec4(1.0, 1.0, 1.0, 1.0),",
    "  vec4(1.0, 1.0, 1.0, 1.0),",
    "  0.0, 1.0, 0.0,",
    "  180.0, 0.0,",
    "  vec3(0.0, 0.0, 0.0));",
    "const vec4 scene_ambient = vec4(0.2, 0.2, 0.2, 1.0);",
    "struct material",
    "{",
    "  vec4 ambient;",
    "  vec4 diffuse;",
    "  vec4 specular;",
    "  float shininess;",
    "};",
    "const material frontMaterial = material(",
    "  vec4(1.0, 0.0, 0.0, 1.0),",
    "  vec4(1.0, 0.0, 0.0, 1.0),",
    "  vec4(1.0, 1.0, 1.0, 1.0),",
    "  100.0);",
    "varying vec4 position;",
    "varying vec3 varyingNormalDirection;",
    "void main()",
    "{",
    "  vec3 N = normalize(varyingNormalDirection);",
    "  vec3 V = normalize(-position.xyz);",
    "  vec3 L;",
    "  float attenuation;",
    "  if (light0.position.w == 0.0)",
    "  {",
    "    /* directional */",
    "    attenuation = 1.0;",
    "    L = normalize(light0.position.xyz);",
    "  }",
    "  else",
    "  {",
    "    /* point or spot light */",
    "    vec3 D = light0.position.xyz - position.xyz;",
    "    float dist = length(D);",
    "    L = normalize(D);",
    "    attenuation = 1.0 / (light0.constantAttenuation",
    "      + light0.linearAttenuation * dist",
    "      + light0.quadraticAttenuation * dist * dist);",
    "    if (light0.spotCutoff <= 90.0)",
    "    {",
    "      float cosTheta = max(0.0, dot(-L, light0.spotDirection));",
    "      if (cosTheta < cos(radians(light0.spotCutoff)))",
    "        attenuation = 0.0;",
    "      else",
    "        attenuation = attenuation * pow(cosTheta, light0.spotExponent);",
    "    }",
    "  }",
    "  vec3 ambient = scene_ambient.rgb * frontMaterial.ambient.rgb;",
    "  float lambert = dot(N, L);",
    "  vec3 diffuse = attenuation * light0.diffuse.rgb * frontMaterial.diffuse.rgb",
    "    * max(0.0, lambert);",
    "  vec3 specular = vec3(0.0, 0.0, 0.0);",
    "  if (lambert >= 0.0)",
    "    specular = attenuation * light0.specular.rgb * frontMaterial.specular.rgb",
    "      * pow(max(0.0, dot(reflect(-L, N), V)), frontMaterial.shininess);",
    "  gl_FragColor = vec4(ambient + diffuse + specular, 1.0);",
    "}",
};

// Works on true arrays alone; on a pointer, sizeof would measure the pointer. The vertex source
// gives 14.
#define LINE_COUNT(lines) ((GLsizei)(sizeof lines / sizeof lines[0]))
// decltype casts the untyped lookup result to the variable's own function type, so a new entry
// point needs just its declaration, a FETCH and a place in the null check.
#define FETCH(ptr, name) ((ptr) = (decltype(ptr))glutGetProcAddress(name))

// Needs a current GL context, since some platforms resolve entry points per context; main calls it
// after creating the window.
void loadShaderEntryPoints(void)
{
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
    FETCH(gl_GetUniformLocation, "glGetUniformLocation");
    FETCH(gl_UniformMatrix4fv, "glUniformMatrix4fv");
    FETCH(gl_UniformMatrix3fv, "glUniformMatrix3fv");
    // One null pointer is enough to fall through to the message and exit. Later calls rely on this
    // and test no pointer again.
    if (gl_CreateShader && gl_ShaderSource && gl_CompileShader && gl_CreateProgram && gl_AttachShader &&
        gl_LinkProgram && gl_UseProgram && gl_GetShaderiv && gl_GetShaderInfoLog && gl_GetProgramiv &&
        gl_GetProgramInfoLog && gl_GetAttribLocation && gl_GetUniformLocation && gl_UniformMatrix4fv &&
        gl_UniformMatrix3fv) {
        // Filled by position, so the order must match the struct's members. The compiler would not
        // catch each swap: gl_GetShaderiv and gl_GetProgramiv, for one, have the same signature.
        const ShaderEntryPoints helpers = {gl_CreateShader, gl_ShaderSource,     gl_CompileShader,
                                           gl_GetShaderiv,  gl_GetShaderInfoLog, gl_CreateProgram,
                                           gl_AttachShader, gl_LinkProgram,      gl_GetProgramiv,
                                           gl_GetProgramInfoLog};
        setShaderEntryPoints(&helpers);
        return;
    }
    fprintf(stderr,
            "glCreateShader, glShaderSource, glCompileShader, glCreateProgram, glAttachShader, "
            "glLinkProgram, glUseProgram, glGetShaderiv, glGetShaderInfoLog, glGetProgramiv, "
            "glGetProgramInfoLog, glGetAttribLocation, glGetUniformLocation, glUniformMatrix4fv "
            "or gl_UniformMatrix3fv not found");
    // main calls this whether or not the shader is ever switched on, so a missing entry point ends
    // the fixed-function display too.
    exit(1);
}

// Attributes and uniforms have separate location numbers and separate queries, so the flag must
// match how the shader declares the name. The program must already be linked.
GLint getAttribOrUniformLocation(const char *name, GLuint program, GLboolean isAttribute)
{
    GLint location;
    if (isAttribute) {
        location = gl_GetAttribLocation(program, name);
        // The linker may drop a variable that does not affect the output, so -1 can also mean a
        // declared but unused name.
        if (location == -1)
            fprintf(stderr, "Warning: Could not bind attrib %s\n", name);
    } else {
        location = gl_GetUniformLocation(program, name);
        if (location == -1)
            fprintf(stderr, "Warning: Could not bind uniform %s\n", name);
    }
    reportGlErrors("getAttribOrUniformLocation");
    return location;
}

// Runs inside the display callback, with the context current and the entry points loaded.
void initShader(void)
{
    // The shared helpers report the GL errors of each of their steps too.
    setShaderStepReports(1);
    // The two stages meet through the varyings position and varyingNormalDirection, which must
    // keep the same names and types in both sources for the link to succeed.
    GLuint vertexShader = compileShaderSource(GL_VERTEX_SHADER, LINE_COUNT(vertexShaderLines), vertexShaderLines);
    GLuint fragmentShader =
        compileShaderSource(GL_FRAGMENT_SHADER, LINE_COUNT(fragmentShaderLines), fragmentShaderLines);
    reportGlErrors("initShader - 1");
    // Errors up to here are reported under "1", those of linking and lookup under "2".
    shaderProgram = createProgram(vertexShader, fragmentShader);
    gl_UseProgram(shaderProgram);
    coordLocation = getAttribOrUniformLocation("qw_coord", shaderProgram, GL_TRUE);
    normalLocation = getAttribOrUniformLocation("qw_normal", shaderProgram, GL_TRUE);
    modelLocation = getAttribOrUniformLocation("m", shaderProgram, GL_FALSE);
    projectionLocation = getAttribOrUniformLocation("p", shaderProgram, GL_FALSE);
    normalMatrixLocation = getAttribOrUniformLocation("m_3x3_inv_transp", shaderProgram, GL_FALSE);
    // Back to program 0, the fixed-function pipeline; drawWithShader binds the program again when
    // it draws.
    gl_UseProgram(0);
    // Either result is non-zero, which stops the display from building again. One location at -1
    // gives -1, and the display still draws through the program then.
    shaderStatus = coordLocation == -1 || normalLocation == -1 || modelLocation == -1 ||
                           projectionLocation == -1 || normalMatrixLocation == -1
                       ? -1
                       : 1;
    reportGlErrors("initShader - 2");
}
