// solidshow's lighting shader: the OpenGL 2.0 entry points it needs, fetched
// once at start-up, and the program built at the first frame that asks for
// it. GL errors are reported at every step and tolerated.
#ifndef SOLIDSHOW_SHADER_PIPELINE_H
#define SOLIDSHOW_SHADER_PIPELINE_H

#include <quillwin/quillwin.h>

extern PFNGLUSEPROGRAMPROC gl_UseProgram;
extern PFNGLUNIFORMMATRIX4FVPROC gl_UniformMatrix4fv;
extern PFNGLUNIFORMMATRIX3FVPROC gl_UniformMatrix3fv;

extern GLuint shaderProgram;
extern GLint coordLocation;
extern GLint normalLocation;
extern GLint modelLocation;
extern GLint projectionLocation;
extern GLint normalMatrixLocation;
// 0: not built yet; 1: built with every location found; -1: built, some missing.
extern int shaderStatus;

// Ends the process with status 1 when any entry point is missing.
void loadShaderEntryPoints(void);

// -1 (with a warning on standard error) when the name is absent.
GLint getAttribOrUniformLocation(const char *name, GLuint program, GLboolean isAttribute);

// Builds the program and looks up its five locations; run once.
void initShader(void);

#endif
