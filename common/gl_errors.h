// GL error reporting for programs that tolerate GL errors but want to hear
// of each one, with the step that raised it.
#ifndef QW_COMMON_GL_ERRORS_H
#define QW_COMMON_GL_ERRORS_H

// Drains the GL error queue, writing "GL error 0x%X detected in %s" with
// each queued code (oldest first) and label to standard error.
void reportGlErrors(const char *label);

#endif
