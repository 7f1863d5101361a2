/*
 * Calls glGetError until nothing is left, since each call clears only one error.
 */
#include "gl_errors.h"

#include <stdio.h>

#include <quillwin/quillwin.h>

void reportGlErrors(const char *label)
{
    GLenum error;
    while ((error = glGetError()) != GL_NO_ERROR)
        fprintf(stderr, "GL error 0x%X detected in %s\n", (unsigned)error, label);
}
