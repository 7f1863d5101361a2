// Two offscreen GL contexts of the same size, for comparing the toolkit's
// emulated accumulation buffer with GL's own: a GLX pbuffer that has real
// accumulation bits, and an EGL surfaceless pbuffer (no display server) that
// has none. A thread has one current context whichever API made it: release
// one before making the other current.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <GL/glxext.h>

namespace qw::test {

class EglPbuffer;

class GlxAccumPbuffer {
public:
    // Mesa's software GLX copies a 32-bit pbuffer to its pixmap with a
    // request the server refuses (BadMatch): the caller's X error handler
    // must let that pass. The pictures are read from GL, not the pixmap.
    GlxAccumPbuffer(Display* dpy, int width, int height) : dpy_(dpy) {
        const int attribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                               GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, GLX_ACCUM_RED_SIZE, 16,
                               GLX_ACCUM_GREEN_SIZE, 16, GLX_ACCUM_BLUE_SIZE, 16, GLX_ACCUM_ALPHA_SIZE, 16,
                               GLX_DOUBLEBUFFER, False, None};
        int n = 0;
        GLXFBConfig* configs = dpy_ ? glXChooseFBConfig(dpy_, DefaultScreen(dpy_), attribs, &n) : nullptr;
        if (!configs || n == 0)
            return;
        const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
        pbuffer_ = glXCreatePbuffer(dpy_, configs[0], size);
        context_ = glXCreateNewContext(dpy_, configs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(configs);
    }
    ~GlxAccumPbuffer() {
        if (!dpy_)
            return;
        release();
        if (context_)
            glXDestroyContext(dpy_, context_);
        if (pbuffer_)
            glXDestroyPbuffer(dpy_, pbuffer_);
    }
    GlxAccumPbuffer(const GlxAccumPbuffer&) = delete;
    GlxAccumPbuffer& operator=(const GlxAccumPbuffer&) = delete;

    bool makeCurrent() { return context_ && glXMakeContextCurrent(dpy_, pbuffer_, pbuffer_, context_); }
    void release() { glXMakeContextCurrent(dpy_, None, None, nullptr); }

private:
    Display* dpy_;
    GLXPbuffer pbuffer_ = 0;
    GLXContext context_ = nullptr;
};

class EglPbuffer {
public:
    EglPbuffer(int width, int height) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
            return;
        dpy_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (!dpy_ || !eglInitialize(dpy_, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
            return;
        const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
        EGLConfig config;
        EGLint n = 0;
        if (!eglChooseConfig(dpy_, attribs, &config, 1, &n) || n == 0)
            return;
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = eglCreatePbufferSurface(dpy_, config, size);
        context_ = eglCreateContext(dpy_, config, EGL_NO_CONTEXT, nullptr);
    }
    ~EglPbuffer() {
        if (!dpy_)
            return;
        release();
        if (context_ != EGL_NO_CONTEXT)
            eglDestroyContext(dpy_, context_);
        if (surface_ != EGL_NO_SURFACE)
            eglDestroySurface(dpy_, surface_);
        eglTerminate(dpy_);
    }
    EglPbuffer(const EglPbuffer&) = delete;
    EglPbuffer& operator=(const EglPbuffer&) = delete;

    bool makeCurrent() {
        return context_ != EGL_NO_CONTEXT && surface_ != EGL_NO_SURFACE &&
               eglMakeCurrent(dpy_, surface_, surface_, context_);
    }
    void release() { eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

private:
    EGLDisplay dpy_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
};

// GL entry points for either context (EGL's lookup serves both under glvnd).
inline void (*glProc(const char* name))() { return eglGetProcAddress(name); }

}  // namespace qw::test
