/*
 * Picks an EGL configuration for a display mode, creates an OpenGL context on it and answers
 * questions about the result. chooseConfig and createContext work from the display, while
 * contextVersionMet, extensionSupported and procAddress query the context current on the calling
 * thread, so a new context has to be made current before its version is checked. chooseConfig,
 * createContext and contextVersionMet show failure in their result and put the reason in error.
 */
#include "egl_room.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/gl_extension_list.h"
#include "quillwin/quillwin.h"
#include "x11/x11_gl_table.h"

namespace qw::egl {

namespace {

int attrib(EGLDisplay dpy, EGLConfig c, EGLint name) {
    // Stays 0 when the query fails, so a failed query reads as an absent attribute.
    EGLint v = 0;
    eglGetConfigAttrib(dpy, c, name, &v);
    return v;
}

}  // namespace

EGLConfig chooseConfig(EGLDisplay dpy, EGLint surfaceType, const PixelFormatRequest& f, std::string& error) {
    const bool wantSamples = (f.mode & GLUT_MULTISAMPLE) || f.samples > 0;
    // A mode flag without a bit count asks for at least one bit: GLUT_DEPTH with minDepthBits 0
    // becomes 1. A bit count without its flag still counts.
    const int minColor = std::max(f.minColorBits, 1);
    const int minAlpha = (f.mode & GLUT_ALPHA) ? std::max(f.minAlphaBits, 1) : f.minAlphaBits;
    const int minDepth = (f.mode & GLUT_DEPTH) ? std::max(f.minDepthBits, 1) : f.minDepthBits;
    const int minStencil = (f.mode & GLUT_STENCIL) ? std::max(f.minStencilBits, 1) : f.minStencilBits;
    // One sample is not multisampling, so samples 1, or GLUT_MULTISAMPLE with samples 0, is raised
    // to 2; samples 4 stays 4.
    const int minSamples = wantSamples ? std::max(f.samples, 2) : 0;
    if (f.mode & GLUT_STEREO) {
        error = "no stereo configuration is available";
        return nullptr;
    }
    const EGLint attrs[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                            EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER, EGL_RED_SIZE, minColor, EGL_GREEN_SIZE,
                            minColor, EGL_BLUE_SIZE, minColor, EGL_ALPHA_SIZE, minAlpha, EGL_DEPTH_SIZE,
                            minDepth, EGL_STENCIL_SIZE, minStencil, EGL_SAMPLE_BUFFERS, minSamples ? 1 : 0,
                            EGL_SAMPLES, minSamples, EGL_NONE};
    EGLint count = 0;
    // With a null array this call just counts the matches, which sizes the vector for the second
    // call.
    if (!eglChooseConfig(dpy, attrs, nullptr, 0, &count) || count <= 0) {
        error = "no EGL configuration matches the display mode";
        return nullptr;
    }
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(dpy, attrs, configs.data(), count, &count);
    // EGL sorts deeper colour first; the closest fit to the request wins, as
    // on X: no alpha, depth or stencil the program did not ask for.
    auto cost = [&](EGLConfig c) {
        // Tuples compare left to right with false before true, so an earlier entry outweighs all
        // later ones. With no alpha asked for, a 5-bit red configuration without alpha (0, 1, ...)
        // beats an 8-bit one with alpha (1, 0, ...). Among otherwise equal ones the fewest samples
        // win.
        return std::make_tuple(attrib(dpy, c, EGL_ALPHA_SIZE) > 0 && !minAlpha, attrib(dpy, c, EGL_RED_SIZE) != 8,
                               attrib(dpy, c, EGL_STENCIL_SIZE) > 0 && !minStencil,
                               attrib(dpy, c, EGL_DEPTH_SIZE) > 0 && !minDepth, attrib(dpy, c, EGL_SAMPLES));
    };
    // On equal costs min_element keeps the first, so EGL's own order decides.
    return *std::min_element(configs.begin(), configs.begin() + count,
                             [&](EGLConfig a, EGLConfig b) { return cost(a) < cost(b); });
}

// Version 1.1 without flags or profile is already specific.
bool specificContext(const ContextRequest& r) { return !(r.major == 1 && r.minor == 0) || r.flags || r.profile; }

EGLContext createContext(EGLDisplay dpy, EGLConfig config, EGLContext share, const ContextRequest& r,
                         std::string& error) {
    // eglCreateContext works for the API bound on this thread, so desktop OpenGL must have been
    // bound with eglBindAPI before. For a default request the list holds just EGL_NONE and the
    // driver picks the version.
    std::vector<EGLint> attrs;
    const bool specific = specificContext(r);
    if (specific) {
        attrs.insert(attrs.end(), {EGL_CONTEXT_MAJOR_VERSION, r.major, EGL_CONTEXT_MINOR_VERSION, r.minor});
        // A nonzero profile other than exactly GLUT_CORE_PROFILE asks for the compatibility
        // profile.
        if (r.profile)
            attrs.insert(attrs.end(), {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                       r.profile == GLUT_CORE_PROFILE ? EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT
                                                                      : EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT});
        if (r.flags & GLUT_FORWARD_COMPATIBLE)
            attrs.insert(attrs.end(), {EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE, EGL_TRUE});
        if (r.flags & GLUT_DEBUG) attrs.insert(attrs.end(), {EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE});
    }
    attrs.push_back(EGL_NONE);
    EGLContext context = eglCreateContext(dpy, config, share, attrs.data());
    if (context == EGL_NO_CONTEXT && share != EGL_NO_CONTEXT) {
        // A context of another version or profile cannot share with the
        // first; it stands alone, as on X.
        context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, attrs.data());
    }
    // eglGetError reports on the latest EGL call, so after a retry the message carries the error
    // of the unshared attempt.
    if (context == EGL_NO_CONTEXT) {
        char buf[128];
        if (specific)
            std::snprintf(buf, sizeof buf, "cannot create an OpenGL %d.%d context (EGL error 0x%x)", r.major,
                          r.minor, unsigned(eglGetError()));
        else
            std::snprintf(buf, sizeof buf, "cannot create an OpenGL context (EGL error 0x%x)", unsigned(eglGetError()));
        error = buf;
    }
    return context;
}

bool contextVersionMet(const ContextRequest& c, std::string& error) {
    if (!specificContext(c)) return true;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // A newer version is accepted: for a request of 3.3, 4.6 passes on the major number alone,
    // while 3.2 fails on the minor. Profile and flags are not compared.
    if (major > c.major || (major == c.major && minor >= c.minor)) return true;
    char buf[128];
    std::snprintf(buf, sizeof buf, "cannot create an OpenGL %d.%d context (got %d.%d)", c.major, c.minor, major, minor);
    error = buf;
    return false;
}

FramebufferInfo framebufferInfo(EGLDisplay dpy, EGLConfig c, bool doubleBuffer) {
    FramebufferInfo info;
    // Without a configuration the caller gets a default FramebufferInfo.
    if (!c) return info;
    info.red = attrib(dpy, c, EGL_RED_SIZE);
    info.green = attrib(dpy, c, EGL_GREEN_SIZE);
    info.blue = attrib(dpy, c, EGL_BLUE_SIZE);
    info.alpha = attrib(dpy, c, EGL_ALPHA_SIZE);
    info.depth = attrib(dpy, c, EGL_DEPTH_SIZE);
    info.stencil = attrib(dpy, c, EGL_STENCIL_SIZE);
    info.bufferSize = attrib(dpy, c, EGL_BUFFER_SIZE);
    info.samples = attrib(dpy, c, EGL_SAMPLE_BUFFERS) ? attrib(dpy, c, EGL_SAMPLES) : 0;
    info.formatId = attrib(dpy, c, EGL_CONFIG_ID);
    info.doubleBuffer = doubleBuffer;  // as asked: EGL surfaces do not say
    info.rgba = true;
    return info;
}

bool extensionSupported(const char* name) {
    // Extension lists are separated by spaces, so a name containing one could match across two
    // neighbouring entries.
    if (!name || !*name || std::strchr(name, ' ') || eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    GLint major = 1;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (glGetError() != GL_NO_ERROR) major = 1;
    // Looked up once, on the first call that gets past the check for a current context, and reused
    // for later contexts.
    static auto getStringi = reinterpret_cast<GetStringiProc>(eglGetProcAddress("glGetStringi"));
    return currentContextHasExtension(name, major, getStringi);
}

void (*procAddress(EGLDisplay dpy, const char* name))() {
    if (!name || dpy == EGL_NO_DISPLAY || std::strncmp(name, "glX", 3) == 0) return nullptr;
    x11::GlFacts f;
    f.haveContext = eglGetCurrentContext() != EGL_NO_CONTEXT;
    if (f.haveContext) {
        glGetIntegerv(GL_MAJOR_VERSION, &f.major);
        glGetIntegerv(GL_MINOR_VERSION, &f.minor);
        if (glGetError() != GL_NO_ERROR) {
            // Before 3.0 the version is only in the string.
            const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            // A string starting "2.1 Mesa" gives major 2 and minor 1; one that does not yield both
            // numbers counts as 1.0.
            if (!v || std::sscanf(v, "%d.%d", &f.major, &f.minor) != 2) f.major = 1, f.minor = 0;
        }
    }
    f.hasExtension = [](const char* ext) { return extensionSupported(ext); };
    f.hasGlxExtension = [](const char*) { return false; };
    // This check has to come before eglGetProcAddress, since a non-null pointer from there does
    // not prove that the context has the function.
    if (!x11::entryPointAvailable(name, f)) return nullptr;
    return eglGetProcAddress(name);
}

}  // namespace qw::egl
