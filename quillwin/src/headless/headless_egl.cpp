// EGL configurations, contexts and pbuffers for headless windows, and the
// copies of their pictures that the virtual screen shows.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "headless_backend.h"

#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/gl_extension_list.h"
#include "core/window_limits.h"
#include "quillwin/quillwin.h"
#include "x11/x11_gl_table.h"

namespace qw::headless {

namespace {

int attrib(EGLDisplay dpy, EGLConfig c, EGLint name) {
    EGLint v = 0;
    eglGetConfigAttrib(dpy, c, name, &v);
    return v;
}

}  // namespace

EGLConfig HeadlessBackend::chooseConfig(const PixelFormatRequest& f, std::string& error) {
    const bool wantSamples = (f.mode & GLUT_MULTISAMPLE) || f.samples > 0;
    const int minColor = std::max(f.minColorBits, 1);
    const int minAlpha = (f.mode & GLUT_ALPHA) ? std::max(f.minAlphaBits, 1) : f.minAlphaBits;
    const int minDepth = (f.mode & GLUT_DEPTH) ? std::max(f.minDepthBits, 1) : f.minDepthBits;
    const int minStencil = (f.mode & GLUT_STENCIL) ? std::max(f.minStencilBits, 1) : f.minStencilBits;
    const int minSamples = wantSamples ? std::max(f.samples, 2) : 0;
    if (f.mode & GLUT_STEREO) {
        error = "no stereo configuration is available";
        return nullptr;
    }
    const EGLint attrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                            EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER, EGL_RED_SIZE, minColor, EGL_GREEN_SIZE,
                            minColor, EGL_BLUE_SIZE, minColor, EGL_ALPHA_SIZE, minAlpha, EGL_DEPTH_SIZE,
                            minDepth, EGL_STENCIL_SIZE, minStencil, EGL_SAMPLE_BUFFERS, minSamples ? 1 : 0,
                            EGL_SAMPLES, minSamples, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(dpy_, attrs, nullptr, 0, &count) || count <= 0) {
        error = "no EGL configuration matches the display mode";
        return nullptr;
    }
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglChooseConfig(dpy_, attrs, configs.data(), count, &count);
    // EGL sorts deeper colour first; the closest fit to the request wins, as
    // on X: no alpha, depth or stencil the program did not ask for.
    auto cost = [&](EGLConfig c) {
        return std::make_tuple(attrib(dpy_, c, EGL_ALPHA_SIZE) > 0 && !minAlpha,
                               attrib(dpy_, c, EGL_RED_SIZE) != 8, attrib(dpy_, c, EGL_STENCIL_SIZE) > 0 && !minStencil,
                               attrib(dpy_, c, EGL_DEPTH_SIZE) > 0 && !minDepth, attrib(dpy_, c, EGL_SAMPLES));
    };
    return *std::min_element(configs.begin(), configs.begin() + count,
                             [&](EGLConfig a, EGLConfig b) { return cost(a) < cost(b); });
}

bool HeadlessBackend::formatPossible(const PixelFormatRequest& format) {
    std::string ignored;
    return chooseConfig(format, ignored) != nullptr;
}

bool HeadlessBackend::createContext(HeadlessWindow& w, const ContextRequest& r, std::string& error) {
    std::vector<EGLint> attrs;
    const bool specific = !(r.major == 1 && r.minor == 0) || r.flags || r.profile;
    if (specific) {
        attrs.insert(attrs.end(), {EGL_CONTEXT_MAJOR_VERSION, r.major, EGL_CONTEXT_MINOR_VERSION, r.minor});
        if (r.profile)
            attrs.insert(attrs.end(), {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                       r.profile == GLUT_CORE_PROFILE ? EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT
                                                                      : EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT});
        if (r.flags & GLUT_FORWARD_COMPATIBLE)
            attrs.insert(attrs.end(), {EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE, EGL_TRUE});
        if (r.flags & GLUT_DEBUG) attrs.insert(attrs.end(), {EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE});
    }
    attrs.push_back(EGL_NONE);
    w.context = eglCreateContext(dpy_, w.config, shareContext_, attrs.data());
    if (w.context == EGL_NO_CONTEXT && shareContext_ != EGL_NO_CONTEXT) {
        // A context of another version or profile cannot share with the
        // first; it stands alone, as on X.
        w.context = eglCreateContext(dpy_, w.config, EGL_NO_CONTEXT, attrs.data());
    }
    if (w.context == EGL_NO_CONTEXT) {
        char buf[128];
        if (specific)
            std::snprintf(buf, sizeof buf, "cannot create an OpenGL %d.%d context (EGL error 0x%x)", r.major,
                          r.minor, unsigned(eglGetError()));
        else
            std::snprintf(buf, sizeof buf, "cannot create an OpenGL context (EGL error 0x%x)", unsigned(eglGetError()));
        error = buf;
        return false;
    }
    if (shareContext_ == EGL_NO_CONTEXT) shareContext_ = w.context;
    return true;
}

bool HeadlessBackend::createSurface(HeadlessWindow& w) {
    const EGLint attrs[] = {EGL_WIDTH, std::clamp(w.width, 1, int(kMaxWindowSide)), EGL_HEIGHT,
                            std::clamp(w.height, 1, int(kMaxWindowSide)), EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(dpy_, w.config, attrs);
    if (s == EGL_NO_SURFACE) return false;
    if (w.surface != EGL_NO_SURFACE) {
        if (current_ == &w) eglMakeCurrent(dpy_, s, s, w.context);
        eglDestroySurface(dpy_, w.surface);
    }
    w.surface = s;
    return true;
}

bool HeadlessBackend::makeCurrent(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    if (dpy_ == EGL_NO_DISPLAY) return false;
    if (!w) {
        current_ = nullptr;
        return eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    if (!eglMakeCurrent(dpy_, w->surface, w->surface, w->context)) return false;
    current_ = w;
    return true;
}

// Reads the pbuffer (framebuffer 0) into the window's picture, leaving the
// program's read and pack state as it was.
void HeadlessBackend::takePicture(HeadlessWindow& w) {
    HeadlessWindow* was = current_;
    if (was != &w && !makeCurrent(&w)) return;
    GLint readFbo = 0, readBuffer = 0, packBuffer = 0, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    using BindFramebuffer = void (*)(GLenum, GLuint);
    using BindBuffer = void (*)(GLenum, GLuint);
    static auto bindFramebuffer = reinterpret_cast<BindFramebuffer>(eglGetProcAddress("glBindFramebuffer"));
    static auto bindBuffer = reinterpret_cast<BindBuffer>(eglGetProcAddress("glBindBuffer"));
    if (readFbo && bindFramebuffer) bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (packBuffer && bindBuffer) bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    w.pictureW = w.width;
    w.pictureH = w.height;
    w.picture.assign(size_t(w.width) * size_t(w.height) * 4, 0);
    glReadPixels(0, 0, w.width, w.height, GL_RGBA, GL_UNSIGNED_BYTE, w.picture.data());
    glReadBuffer(GLenum(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    if (packBuffer && bindBuffer) bindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    if (readFbo && bindFramebuffer) bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    if (was != &w) makeCurrent(was);
    frameShown();
}

void HeadlessBackend::swapBuffers(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    if (!w || w->context == EGL_NO_CONTEXT) return;
    if (w->doubleBuffer) takePicture(*w);
    else displayDone(w);
}

void HeadlessBackend::displayDone(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    if (w && w->context != EGL_NO_CONTEXT) takePicture(*w);
}

FramebufferInfo HeadlessBackend::framebufferInfo(NativeWindow* window) {
    HeadlessWindow* w = asHeadless(window);
    FramebufferInfo info;
    if (!w || !w->config) return info;
    EGLConfig c = w->config;
    info.red = attrib(dpy_, c, EGL_RED_SIZE);
    info.green = attrib(dpy_, c, EGL_GREEN_SIZE);
    info.blue = attrib(dpy_, c, EGL_BLUE_SIZE);
    info.alpha = attrib(dpy_, c, EGL_ALPHA_SIZE);
    info.depth = attrib(dpy_, c, EGL_DEPTH_SIZE);
    info.stencil = attrib(dpy_, c, EGL_STENCIL_SIZE);
    info.bufferSize = attrib(dpy_, c, EGL_BUFFER_SIZE);
    info.samples = attrib(dpy_, c, EGL_SAMPLE_BUFFERS) ? attrib(dpy_, c, EGL_SAMPLES) : 0;
    info.formatId = attrib(dpy_, c, EGL_CONFIG_ID);
    info.doubleBuffer = w->doubleBuffer;  // as asked: the pbuffer stands in for both
    info.rgba = true;
    return info;
}

bool HeadlessBackend::extensionSupported(const char* name) {
    if (!name || !*name || std::strchr(name, ' ') || eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    GLint major = 1;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (glGetError() != GL_NO_ERROR) major = 1;
    static auto getStringi = reinterpret_cast<GetStringiProc>(eglGetProcAddress("glGetStringi"));
    return currentContextHasExtension(name, major, getStringi);
}

// As on X, only entry points that exist for the current context: EGL hands
// out a stub for any GL name.
void (*HeadlessBackend::procAddress(const char* name))() {
    if (!name || dpy_ == EGL_NO_DISPLAY || std::strncmp(name, "glX", 3) == 0) return nullptr;
    x11::GlFacts f;
    f.haveContext = eglGetCurrentContext() != EGL_NO_CONTEXT;
    if (f.haveContext) {
        glGetIntegerv(GL_MAJOR_VERSION, &f.major);
        glGetIntegerv(GL_MINOR_VERSION, &f.minor);
        if (glGetError() != GL_NO_ERROR) {
            // Before 3.0 the version is only in the string.
            const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            if (!v || std::sscanf(v, "%d.%d", &f.major, &f.minor) != 2) f.major = 1, f.minor = 0;
        }
    }
    f.hasExtension = [this](const char* ext) { return extensionSupported(ext); };
    f.hasGlxExtension = [](const char*) { return false; };
    if (!x11::entryPointAvailable(name, f)) return nullptr;
    return eglGetProcAddress(name);
}

}  // namespace qw::headless
