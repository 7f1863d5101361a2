// GL entry points and extension queries on the current context.
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/gl_extension_list.h"
#include "x11_backend.h"
#include "x11_gl_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace qw::x11 {

namespace {

struct GlFunction {
    const char* name;
    int requirement;  // index into kGlRequirements
};

#include "x11_gl_functions.inc"

void currentVersion(int& major, int& minor) {
    major = 1;
    minor = 0;
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (v) std::sscanf(v, "%d.%d", &major, &minor);
}

}  // namespace

bool X11Backend::contextHasExtension(const char* name) {
    if (!name || !*name || std::strchr(name, ' ') || !glXGetCurrentContext()) return false;
    int major, minor;
    currentVersion(major, minor);
    static auto getStringi =
        reinterpret_cast<GetStringiProc>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGetStringi")));
    return currentContextHasExtension(name, major, getStringi);
}

bool X11Backend::extensionSupported(const char* name) {
    if (!dpy_ || !name || !*name || std::strchr(name, ' ')) return false;
    if (std::strncmp(name, "GLX_", 4) == 0) return tokenIn(glXQueryExtensionsString(dpy_, screen_), name);
    return contextHasExtension(name);
}

// glXGetProcAddress hands out a dispatch stub for any name whatever, so it
// cannot tell what exists. An entry point is returned only when the table
// generated from the Khronos registry knows the name and one of the ways it
// becomes available holds for the current context: a GL core version up to
// the context's own, or an extension the context lists that defines that
// very name (GLX entry points: the display's GLX version or GLX
// extensions). Without a current context a GL name is judged by the table
// alone.
bool entryPointAvailable(const char* name, const GlFacts& f) {
    if (!name || std::strncmp(name, "gl", 2) != 0) return false;
    auto byName = [](const GlFunction& fn, const char* n) { return std::strcmp(fn.name, n) < 0; };
    const GlFunction* end = std::end(kGlFunctions);
    const GlFunction* it = std::lower_bound(std::begin(kGlFunctions), end, name, byName);
    if (it == end || std::strcmp(it->name, name) != 0) return false;
    const bool glx = std::strncmp(name, "glX", 3) == 0;
    if (!glx && !f.haveContext) return true;
    for (; it != end && std::strcmp(it->name, name) == 0; ++it) {
        const char* req = kGlRequirements[it->requirement];
        const bool glxVersion = req[0] == 'X';
        int reqMajor = 0, reqMinor = 0;
        if (std::sscanf(req + (glxVersion ? 1 : 0), "%d.%d", &reqMajor, &reqMinor) == 2) {
            int major = glx ? f.glxMajor : f.major, minor = glx ? f.glxMinor : f.minor;
            if (glxVersion == glx && (major > reqMajor || (major == reqMajor && minor >= reqMinor))) return true;
        } else if (glx ? (f.hasGlxExtension && f.hasGlxExtension(req)) : (f.hasExtension && f.hasExtension(req))) {
            return true;
        }
    }
    return false;
}

// glXGetProcAddress hands out a dispatch stub for any name whatever, so it
// cannot tell what exists; entryPointAvailable decides from the generated
// table.
void (*X11Backend::procAddress(const char* name))() {
    if (!dpy_ || !name) return nullptr;
    GlFacts f;
    f.haveContext = glXGetCurrentContext() != nullptr;
    if (f.haveContext) currentVersion(f.major, f.minor);
    glXQueryVersion(dpy_, &f.glxMajor, &f.glxMinor);
    f.hasExtension = [this](const char* ext) { return contextHasExtension(ext); };
    f.hasGlxExtension = [this](const char* ext) { return tokenIn(glXQueryExtensionsString(dpy_, screen_), ext); };
    if (!entryPointAvailable(name, f)) return nullptr;
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
}

}  // namespace qw::x11
