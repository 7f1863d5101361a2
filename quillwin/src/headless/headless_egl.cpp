// EGL configurations, contexts and pbuffers for headless windows, and the
// copies of their pictures that the virtual screen shows.
#include <algorithm>

#include "headless_backend.h"

#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/window_limits.h"
#include "egl/egl_room.h"

namespace qw::headless {

// Gives headless windows their EGL configuration, context and pbuffer, and copies what they drew
// into main memory for the virtual screen. A window needs its configuration before its context or
// surface can be made, since both are created from it. Contexts are created against one common
// share context, the first that was made. Swapping and finishing a display both end in a read of
// the pbuffer into the window's picture, which then reports a shown frame. That read may switch
// contexts, so it relies on current_ matching what EGL has bound.
EGLConfig HeadlessBackend::chooseConfig(const PixelFormatRequest& f, std::string& error) {
    return egl::chooseConfig(dpy_, EGL_PBUFFER_BIT, f, error);
}

bool HeadlessBackend::formatPossible(const PixelFormatRequest& format) {
    std::string ignored;
    return chooseConfig(format, ignored) != nullptr;
}

bool HeadlessBackend::createContext(HeadlessWindow& w, const ContextRequest& r, std::string& error) {
    w.context = egl::createContext(dpy_, w.config, shareContext_, r, error);
    if (w.context == EGL_NO_CONTEXT) return false;
    // The first context to succeed becomes the one that later windows are created to share with.
    if (shareContext_ == EGL_NO_CONTEXT) shareContext_ = w.context;
    return true;
}

bool HeadlessBackend::createSurface(HeadlessWindow& w) {
    // EGL gets sides of 1 up to kMaxWindowSide: a width of 0 asks for a pbuffer 1 pixel wide.
    const EGLint attrs[] = {EGL_WIDTH, std::clamp(w.width, 1, int(kMaxWindowSide)), EGL_HEIGHT,
                            std::clamp(w.height, 1, int(kMaxWindowSide)), EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(dpy_, w.config, attrs);
    // The old surface is untouched until the new one exists, so a failure leaves the window as it
    // was.
    if (s == EGL_NO_SURFACE) return false;
    if (w.surface != EGL_NO_SURFACE) {
        // Rebinds before the old surface is destroyed, or the current context would go on drawing
        // into the old one.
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
    // On failure current_ keeps its earlier value.
    if (!eglMakeCurrent(dpy_, w->surface, w->surface, w->context)) return false;
    current_ = w;
    return true;
}

// Reads the pbuffer (framebuffer 0) into the window's picture, leaving the
// program's read and pack state as it was.
void HeadlessBackend::takePicture(HeadlessWindow& w) {
    HeadlessWindow* was = current_;
    // If the window cannot be made current, its last picture stays and no frame is reported.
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
    // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer.
    if (packBuffer && bindBuffer) bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // The read buffer belongs to the bound framebuffer, so it is queried after framebuffer 0 is
    // bound and restored before the program's own returns.
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    // Rows must be tight to fit the vector: at alignment 8, a row 3 pixels wide would take 16
    // bytes instead of 12.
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
    // A null `was` releases the context again, so nothing is left current that was not before.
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
    if (!w) return {};
    return egl::framebufferInfo(dpy_, w->config, w->doubleBuffer);
}

bool HeadlessBackend::extensionSupported(const char* name) { return egl::extensionSupported(name); }

void (*HeadlessBackend::procAddress(const char* name))() { return egl::procAddress(dpy_, name); }

}  // namespace qw::headless
