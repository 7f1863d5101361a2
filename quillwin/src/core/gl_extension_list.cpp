/*
 * Answers extension queries by comparing whole names, entry by entry from GL 3.0 on and by a word
 * search in the single string before that.
 */
#include "gl_extension_list.h"

#include <GL/glext.h>

#include <cstring>

namespace qw {

bool tokenIn(const char* list, const char* token) {
    if (!list) return false;
    const size_t n = std::strlen(token);
    // A hit inside a longer word is passed over: GL_EXT_foo in "GL_EXT_foobar GL_EXT_foo" matches
    // at the second place.
    for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == '\0' || p[n] == ' ')) return true;
    return false;
}

bool currentContextHasExtension(const char* name, int majorVersion, GetStringiProc getStringi) {
    if (majorVersion >= 3) {
        if (!getStringi) return false;
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const char* ext = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, GLuint(i)));
            if (ext && std::strcmp(ext, name) == 0) return true;
        }
        return false;
    }
    return tokenIn(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

}  // namespace qw
