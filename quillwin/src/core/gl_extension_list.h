// Whether the current GL context offers an extension, asked the way its
// version allows; shared by the backends, which only differ in how they
// fetch glGetStringi.
#pragma once

#include <GL/gl.h>

namespace qw {

using GetStringiProc = const GLubyte* (*)(GLenum, GLuint);

// A whole blank-separated word of list (false for a null list).
bool tokenIn(const char* list, const char* token);

// From 3.0 on the indexed list (glGetString(GL_EXTENSIONS) is gone from core
// contexts; the indexed query works in every 3.0+ context and raises no
// error); before it, the one string. name holds no blank.
bool currentContextHasExtension(const char* name, int majorVersion, GetStringiProc getStringi);

}  // namespace qw
