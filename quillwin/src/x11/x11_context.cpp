// Frame-buffer configuration choice and GLX context creation.
#include <GL/gl.h>
#include <GL/glext.h>

#include "x11_backend.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/report.h"
#include "quillwin/quillwin.h"
#include "x11_crash_hook.h"
#include "x11_internal.h"

namespace qw::x11 {

namespace {

// True when the token stands in the space-separated list as a whole word. "GLX_ARB_create_context"
// is found inside "GLX_ARB_create_context_profile", but the next character is '_', so the search
// goes on. Stepping by the token's full length misses nothing, as a token holds no space.
bool hasToken(const char* list, const char* token) {
    if (!list || !token || !*token) return false;
    size_t n = std::strlen(token);
    for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += n) {
        bool startOk = p == list || *(p - 1) == ' ';
        bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

bool glxHasExtension(Display* dpy, int screen, const char* name) {
    return hasToken(glXQueryExtensionsString(dpy, screen), name);
}

// A failed query reads as 0, the same as an attribute that is absent, so the scoring and
// framebufferInfo() need no error path.
int configAttrib(Display* dpy, GLXFBConfig c, int attr) {
    int v = 0;
    if (glXGetFBConfigAttrib(dpy, c, attr, &v) != Success) return 0;
    return v;
}

// How far a config is from the request; smaller is better, compared in order.
using Score = std::array<int, 11>;

}  // namespace

// GLX first filters by the minimum sizes, then the survivors are scored key by key and the lowest
// score wins. On a full tie the earlier one in GLX's own order stays. Returns null with `error`
// set when nothing fits.
GLXFBConfig X11Backend::chooseConfig(const PixelFormatRequest& f, std::string& error) {
    const bool index = f.mode & GLUT_INDEX;
    const bool wantDouble = f.mode & GLUT_DOUBLE;
    const bool wantStereo = f.mode & GLUT_STEREO;
    const bool wantSrgb = f.mode & GLUT_SRGB;
    // Either the mode bit or a sample count asks for multisampling, and the count is then at least
    // 2: the bit with 0 samples gives 2, a count of 4 without the bit gives 4.
    const bool wantSamples = (f.mode & GLUT_MULTISAMPLE) || f.samples > 0;
    const int minColor = std::max(f.minColorBits, 1);
    // A mode bit raises its minimum to at least 1, while a minimum given without the bit still
    // counts. The same holds for depth, stencil and accumulation below.
    const int minAlpha = (f.mode & GLUT_ALPHA) ? std::max(f.minAlphaBits, 1) : f.minAlphaBits;
    const int minDepth = (f.mode & GLUT_DEPTH) ? std::max(f.minDepthBits, 1) : f.minDepthBits;
    const int minStencil = (f.mode & GLUT_STENCIL) ? std::max(f.minStencilBits, 1) : f.minStencilBits;
    const int minAccum = (f.mode & GLUT_ACCUM) ? std::max(f.minAccumBits, 1) : f.minAccumBits;
    const int minSamples = wantSamples ? std::max(f.samples, 2) : 0;

    // Checked before the attribute is used, because glXChooseFBConfig returns nothing for an
    // attribute the server does not know, and the error would then blame the whole display mode.
    if (wantSrgb && !glxHasExtension(dpy_, screen_, "GLX_ARB_framebuffer_sRGB") &&
        !glxHasExtension(dpy_, screen_, "GLX_EXT_framebuffer_sRGB")) {
        error = "no sRGB-capable visual is available";
        return nullptr;
    }

    std::vector<int> attrs = {GLX_DOUBLEBUFFER, wantDouble ? True : False, GLX_X_RENDERABLE, True,
                              GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                              index ? GLX_COLOR_INDEX_BIT : GLX_RGBA_BIT, GLX_STEREO, wantStereo ? True : False};
    // Index in `attrs` of the value that follows GLX_DOUBLEBUFFER. That pair must stay first in
    // the list, since the second query below overwrites the value in place.
    const size_t doubleBufferValue = 1;
    auto add = [&](int a, int v) {
        attrs.push_back(a);
        attrs.push_back(v);
    };
    if (index) {
        add(GLX_BUFFER_SIZE, minColor);
    } else {
        add(GLX_RED_SIZE, minColor);
        add(GLX_GREEN_SIZE, minColor);
        add(GLX_BLUE_SIZE, minColor);
        if (minAlpha) add(GLX_ALPHA_SIZE, minAlpha);
    }
    if (minDepth) add(GLX_DEPTH_SIZE, minDepth);
    if (minStencil) add(GLX_STENCIL_SIZE, minStencil);
    if (minAccum) {
        add(GLX_ACCUM_RED_SIZE, minAccum);
        add(GLX_ACCUM_GREEN_SIZE, minAccum);
        add(GLX_ACCUM_BLUE_SIZE, minAccum);
        if (minAlpha) add(GLX_ACCUM_ALPHA_SIZE, minAccum);
    }
    if (minSamples) {
        add(GLX_SAMPLE_BUFFERS, 1);
        add(GLX_SAMPLES, minSamples);
    }
    if (wantSrgb) add(GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB, True);
    attrs.push_back(None);

    int count = 0;
    // The buffering asked for first: it is the first thing the score weighs,
    // and it halves the list to score. A single-buffered window may live on
    // a double-buffered configuration where there is no other.
    GLXFBConfig* configs = glXChooseFBConfig(dpy_, screen_, attrs.data(), &count);
    // Only a single-buffered request is asked again with the buffering left open. A
    // double-buffered one has no such substitute and fails.
    if (!wantDouble && count == 0) {
        if (configs) XFree(configs);
        attrs[doubleBufferValue] = int(GLX_DONT_CARE);
        configs = glXChooseFBConfig(dpy_, screen_, attrs.data(), &count);
    }
    GLXFBConfig best = nullptr;
    // The zeros are never compared with anything: the first usable configuration starts out as
    // `better` because `best` is still null.
    Score bestScore{};
    const int defaultDepth = DefaultDepth(dpy_, screen_);
    // The depth of every visual of the screen from one list: asking for each
    // configuration's visual in turn costs more than the rest of the choice.
    std::unordered_map<VisualID, int> depthOf;
    XVisualInfo pattern{};
    pattern.screen = screen_;
    int visualCount = 0;
    if (XVisualInfo* visuals = XGetVisualInfo(dpy_, VisualScreenMask, &pattern, &visualCount)) {
        for (int v = 0; v < visualCount; ++v) depthOf[visuals[v].visualid] = visuals[v].depth;
        XFree(visuals);
    }
    // Surplus beyond what was wanted, so the leanest sufficient buffer wins: with a minimum depth
    // of 1, a 16-bit buffer scores 15 and a 24-bit one 23.
    auto over = [](int have, int want) { return have > want ? have - want : 0; };
    // Key k of a configuration's score. Each costs a query or two, and the
    // library checks the configuration against its whole list on every
    // query, so a configuration is dropped at its first key worse than the
    // best one's.
    auto key = [&](GLXFBConfig c, size_t k, int visualDepth, int dbl) {
        switch (k) {
        case 0: return wantDouble == (dbl != 0) ? 0 : 1;
        case 1: return configAttrib(dpy_, c, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG ? 1 : 0;
        // A visual of the screen's default depth is preferred. When alpha is wanted a 32-bit
        // visual ranks equal to it, and the later keys decide between the two.
        case 2: return visualDepth == defaultDepth || (minAlpha && visualDepth == 32) ? 0 : 1;
        case 3: {
            // Colour: the native 8 bits per channel unless more were asked for.
            int red = configAttrib(dpy_, c, index ? GLX_BUFFER_SIZE : GLX_RED_SIZE);
            int colorTarget = std::max(minColor, 8);
            // Falling short costs far more than excess. With a target of 8, 8 bits score 0, 10
            // bits score 2 and 5 bits score 103.
            return red >= colorTarget ? red - colorTarget : 100 + colorTarget - red;
        }
        case 4:
            return over(configAttrib(dpy_, c, GLX_SAMPLE_BUFFERS) ? configAttrib(dpy_, c, GLX_SAMPLES) : 0,
                        minSamples);
        case 5: return over(configAttrib(dpy_, c, GLX_ALPHA_SIZE), minAlpha);
        case 6: return over(configAttrib(dpy_, c, GLX_DEPTH_SIZE), minDepth);
        case 7: return over(configAttrib(dpy_, c, GLX_STENCIL_SIZE), minStencil);
        case 8: return over(configAttrib(dpy_, c, GLX_ACCUM_RED_SIZE), minAccum);
        case 9: return configAttrib(dpy_, c, GLX_AUX_BUFFERS);
        // Key 10, the last tie-breaker: non-conformance matters only between configurations equal
        // in everything else, whereas slowness is weighed second, at key 1.
        default: return configAttrib(dpy_, c, GLX_CONFIG_CAVEAT) == GLX_NON_CONFORMANT_CONFIG ? 1 : 0;
        }
    };
    for (int i = 0; i < count; ++i) {
        GLXFBConfig c = configs[i];
        auto visual = depthOf.find(VisualID(configAttrib(dpy_, c, GLX_VISUAL_ID)));
        // Windows are created from a visual, so a configuration without one on this screen is of
        // no use. Its visual id reads as 0, which is not in the map.
        if (visual == depthOf.end()) continue;
        int dbl = configAttrib(dpy_, c, GLX_DOUBLEBUFFER);
        // A double-buffered request needs a back buffer; a single-buffered
        // one merely prefers not to have one (it then draws to the front).
        if (wantDouble && !dbl) continue;
        Score s{};
        bool better = !best;
        size_t k = 0;
        // Keys are compared from the most important down. The first lower key settles it in favour
        // of this configuration, but the rest are still computed because the whole score becomes
        // the new `bestScore`. The first higher key ends the loop with `better` still false.
        for (; k < s.size(); ++k) {
            s[k] = key(c, k, visual->second, dbl);
            if (better) continue;
            if (s[k] > bestScore[k]) break;
            if (s[k] < bestScore[k]) better = true;
        }
        if (better) {
            best = c;
            bestScore = s;
        }
    }
    // This frees only the array. The GLXFBConfig handles in it belong to the display, so `best`
    // stays valid after it.
    if (configs) XFree(configs);
    if (!best) {
        if (index)
            error = "colour-index rendering is not supported by this display";
        else
            error = "no visual on this display matches the requested display mode";
    }
    return best;
}

// Runs the full choice and drops its error text, so the answer agrees with what chooseConfig()
// would give for the same request.
bool X11Backend::formatPossible(const PixelFormatRequest& format) {
    if (!dpy_) return false;
    std::string error;
    return chooseConfig(format, error) != nullptr;
}

FramebufferInfo X11Backend::framebufferInfo(NativeWindow* w) {
    FramebufferInfo info;
    // Without a window or a configuration the caller gets the default-constructed info, and no GLX
    // query is made.
    if (!w || !w->config) return info;
    GLXFBConfig c = w->config;
    info.red = configAttrib(dpy_, c, GLX_RED_SIZE);
    info.green = configAttrib(dpy_, c, GLX_GREEN_SIZE);
    info.blue = configAttrib(dpy_, c, GLX_BLUE_SIZE);
    info.alpha = configAttrib(dpy_, c, GLX_ALPHA_SIZE);
    info.depth = configAttrib(dpy_, c, GLX_DEPTH_SIZE);
    info.stencil = configAttrib(dpy_, c, GLX_STENCIL_SIZE);
    info.accumRed = configAttrib(dpy_, c, GLX_ACCUM_RED_SIZE);
    info.accumGreen = configAttrib(dpy_, c, GLX_ACCUM_GREEN_SIZE);
    info.accumBlue = configAttrib(dpy_, c, GLX_ACCUM_BLUE_SIZE);
    info.accumAlpha = configAttrib(dpy_, c, GLX_ACCUM_ALPHA_SIZE);
    info.bufferSize = configAttrib(dpy_, c, GLX_BUFFER_SIZE);
    // The sample count is taken only when there is a sample buffer, the same reading that
    // chooseConfig() scores.
    info.samples = configAttrib(dpy_, c, GLX_SAMPLE_BUFFERS) ? configAttrib(dpy_, c, GLX_SAMPLES) : 0;
    info.formatId = configAttrib(dpy_, c, GLX_FBCONFIG_ID);
    info.doubleBuffer = configAttrib(dpy_, c, GLX_DOUBLEBUFFER) != 0;
    info.stereo = configAttrib(dpy_, c, GLX_STEREO) != 0;
    info.rgba = !w->colorIndex;
    if (glxHasExtension(dpy_, screen_, "GLX_ARB_framebuffer_sRGB") ||
        glxHasExtension(dpy_, screen_, "GLX_EXT_framebuffer_sRGB"))
        info.srgb = configAttrib(dpy_, c, GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB) != 0;
    // The colour map size matters only where the program fills the map
    // itself (colour index); an RGBA window's map is not the program's.
    if (w->colorIndex) {
        if (XVisualInfo* vi = glXGetVisualFromFBConfig(dpy_, c)) {
            info.colormapSize = vi->colormap_size;
            XFree(vi);
        }
    }
    return info;
}

namespace {

// Names the requested context for error messages, for example "OpenGL 3.2 core profile
// forward-compatible". The longest result is about 70 characters, so it fits the buffer.
std::string versionText(const ContextRequest& r) {
    char buf[96];
    const char* profile = r.profile == GLUT_CORE_PROFILE            ? " core profile"
                          : r.profile == GLUT_COMPATIBILITY_PROFILE ? " compatibility profile"
                                                                    : "";
    const char* fwd = (r.flags & GLUT_FORWARD_COMPATIBLE) ? " forward-compatible" : "";
    std::snprintf(buf, sizeof buf, "OpenGL %d.%d%s%s", r.major, r.minor, profile, fwd);
    return buf;
}

}  // namespace

// Needs `w.config` and `w.colorIndex` set beforehand. Checks that the display can express the
// request, then tries progressively weaker combinations of sharing and directness. `w.context` is
// written only on success; on failure `error` says why.
bool X11Backend::createContext(NativeWindow& w, const ContextRequest& r, std::string& error) {
    // Version 1.0 with no flags and no profile means "no particular version" and takes the older
    // glXCreateNewContext path. Anything else, such as 3.3, or 1.0 with the debug flag, needs the
    // attribute-list call.
    const bool specific = !(r.major == 1 && r.minor == 0) || r.flags != 0 || r.profile != 0;
    const int renderType = w.colorIndex ? GLX_COLOR_INDEX_TYPE : GLX_RGBA_TYPE;
    bool direct = r.direct || r.forceDirect;

    using CreateAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
    // Looked up only when the extension is advertised, because glXGetProcAddressARB may return a
    // non-null pointer even for a function the display does not support.
    CreateAttribs createAttribs = nullptr;
    if (glxHasExtension(dpy_, screen_, "GLX_ARB_create_context"))
        createAttribs = reinterpret_cast<CreateAttribs>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));

    if (specific && !createAttribs) {
        error = "cannot create an " + versionText(r) + " context: the display lacks GLX_ARB_create_context";
        return false;
    }
    // A requested profile is refused here rather than dropped, so the program is not handed a
    // context of another kind than it asked for.
    if (specific && r.profile && !glxHasExtension(dpy_, screen_, "GLX_ARB_create_context_profile")) {
        error = "cannot create an " + versionText(r) + " context: the display lacks GLX_ARB_create_context_profile";
        return false;
    }

    std::vector<int> attribs;
    if (specific) {
        attribs = {GLX_CONTEXT_MAJOR_VERSION_ARB, r.major, GLX_CONTEXT_MINOR_VERSION_ARB, r.minor,
                   GLX_RENDER_TYPE, renderType};
        int flags = 0;
        if (r.flags & GLUT_FORWARD_COMPATIBLE) flags |= GLX_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB;
        if (r.flags & GLUT_DEBUG) flags |= GLX_CONTEXT_DEBUG_BIT_ARB;
        if (flags) {
            attribs.push_back(GLX_CONTEXT_FLAGS_ARB);
            attribs.push_back(flags);
        }
        if (r.profile) {
            // Any non-zero profile other than core is requested as compatibility.
            attribs.push_back(GLX_CONTEXT_PROFILE_MASK_ARB);
            attribs.push_back(r.profile == GLUT_CORE_PROFILE ? GLX_CONTEXT_CORE_PROFILE_BIT_ARB
                                                             : GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB);
        }
    }
    attribs.push_back(None);

    // One try under its own error trap. A refused version or share context comes back as an X
    // error, which would otherwise reach the global handler and be reported although another try
    // may follow. A handle returned together with an error is destroyed and counts as a failure.
    auto attempt = [&](GLXContext share, bool dir) -> GLXContext {
        ErrorTrap trap(dpy_);
        GLXContext ctx = specific ? createAttribs(dpy_, w.config, share, dir ? True : False, attribs.data())
                                  : glXCreateNewContext(dpy_, w.config, renderType, share, dir ? True : False);
        if (trap.finish() != 0 && ctx) {
            glXDestroyContext(dpy_, ctx);
            ctx = nullptr;
        }
        return ctx;
    };

    GLXContext ctx = attempt(shareContext_, direct);
    // Sharing can fail between unlike contexts; an unshared context beats none.
    if (!ctx && shareContext_) ctx = attempt(nullptr, direct);
    // Reached only when indirect rendering was asked for and both tries failed. The same
    // shared-then-unshared order is repeated with direct rendering, which makes four tries at
    // most.
    if (!ctx && !direct) {
        ctx = attempt(shareContext_, true);
        if (!ctx && shareContext_) ctx = attempt(nullptr, true);
        if (ctx) qw::warning("indirect rendering is not available; using direct rendering");
    }
    if (!ctx) {
        error = specific ? "cannot create an " + versionText(r) + " context" : "cannot create an OpenGL context";
        return false;
    }
    // A direct context is only a request to GLX, which may return an indirect one, so the actual
    // state is read back. That is an error only when the caller insisted on direct rendering.
    w.direct = glXIsDirect(dpy_, ctx);
    if (r.forceDirect && !w.direct) {
        glXDestroyContext(dpy_, ctx);
        error = "direct rendering is not available";
        return false;
    }
    w.context = ctx;
    return true;
}

// Reads back what the server actually gave (the context is current).
void X11Backend::readContextVersion(NativeWindow& w) {
    // These defaults stand when there is no version string or it does not parse. A string
    // beginning "4.6.0" gives 4 and 6, and the rest is ignored.
    w.glMajor = 1;
    w.glMinor = 0;
    w.coreProfile = false;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version) std::sscanf(version, "%d.%d", &w.glMajor, &w.glMinor);
    // The profile mask can be queried only from version 3.2 on; an older context would answer with
    // a GL error.
    if (w.glMajor > 3 || (w.glMajor == 3 && w.glMinor >= 2)) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        w.coreProfile = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    } else if (w.glMajor == 3 && w.glMinor == 1) {
        // 3.1 has no profiles: without GL_ARB_compatibility it is core-only.
        w.coreProfile = !contextHasExtension("GL_ARB_compatibility");
    }
    glGetError();  // a core 3.1 context rejects nothing above, but be tidy
}

// Takes the earliest-created window that still has a context. With none left the pointer becomes
// null, and createContext() then makes its context unshared.
void X11Backend::rememberSharedContext() {
    shareContext_ = nullptr;
    for (NativeWindow* w : contextOrder_)
        if (w->context) {
            shareContext_ = w->context;
            break;
        }
}

// Binds the window's context and keeps `current_` in step with it. A null window releases whatever
// is bound. False means GLX refused or there is no connection.
bool X11Backend::makeCurrent(NativeWindow* w) {
    if (!dpy_) return false;
    if (!w) {
        current_ = nullptr;
        return glXMakeContextCurrent(dpy_, None, None, nullptr);
    }
    if (w->oversize) {
        // Current in name only until it is back within the limit.
        current_ = w;
        return glXMakeContextCurrent(dpy_, None, None, nullptr);
    }
    // Skips the GLX call, which would flush the context, when nothing would change. Context,
    // drawable and display are all compared with GLX's own state, as pop-up drawing or the program
    // may have bound something else. `current_` is still set, since it may have been cleared
    // meanwhile.
    if (glXGetCurrentContext() == w->context && glXGetCurrentDrawable() == w->xwin &&
        glXGetCurrentDisplay() == dpy_) {
        current_ = w;
        return true;
    }
    Bool ok = glXMakeContextCurrent(dpy_, w->xwin, w->xwin, w->context);
    current_ = ok ? w : nullptr;
    return ok;
}

// For a single-buffered window there is nothing to swap, so pending drawing is flushed instead.
// glFlush acts on whichever context is current, hence the check that it is this window's.
void X11Backend::swapBuffers(NativeWindow* w) {
    if (!dpy_ || !w || w->oversize) return;
    if (desktop_.holding()) crashHookInGameMode(dpy_);
    if (w->doubleBuffer) {
        glXSwapBuffers(dpy_, w->xwin);
    } else if (glXGetCurrentContext() == w->context) {
        glFlush();
    }
}

void* X11Backend::contextHandle(NativeWindow* w) { return w ? static_cast<void*>(w->context) : nullptr; }

bool X11Backend::directRendering(NativeWindow* w) { return w && w->direct; }

GLXFBConfig X11Backend::popupConfig() {
    if (popupConfigChosen_) return popupConfig_;
    // Set before the search, so a failure is remembered too and later calls return null without
    // querying again. close() clears it for the next connection.
    popupConfigChosen_ = true;
    std::string error;
    PixelFormatRequest f;
    f.mode = GLUT_DOUBLE;
    popupConfig_ = chooseConfig(f, error);
    if (!popupConfig_) {
        f.mode = 0;
        popupConfig_ = chooseConfig(f, error);
    }
    return popupConfig_;
}

// Sharing with nothing keeps menu objects apart from the program's. The trap turns a server
// refusal into a null result instead of a reported error.
GLXContext X11Backend::createPopupContext() {
    GLXFBConfig c = popupConfig();
    if (!c) return nullptr;
    ErrorTrap trap(dpy_);
    GLXContext ctx = glXCreateNewContext(dpy_, c, GLX_RGBA_TYPE, nullptr, True);
    if (trap.finish() != 0 && ctx) {
        glXDestroyContext(dpy_, ctx);
        ctx = nullptr;
    }
    return ctx;
}

// The order matters: the window is recorded in `popupWindows_` before the context is made, so the
// failure path can hand the half-built surface to destroyPopupSurface(), which frees the window
// and colormap.
PopupSurface X11Backend::createPopupSurface(int x, int y, int width, int height) {
    PopupSurface s;
    GLXFBConfig c = popupConfig();
    if (!c) return s;
    XVisualInfo* vi = glXGetVisualFromFBConfig(dpy_, c);
    if (!vi) return s;
    // The pop-up's visual may differ from the root's. X then rejects a window that inherits its
    // colormap or border from the parent, so both are given explicitly.
    XSetWindowAttributes a{};
    a.colormap = XCreateColormap(dpy_, root_, vi->visual, AllocNone);
    a.border_pixel = 0;
    a.background_pixmap = None;
    a.override_redirect = True;
    a.save_under = True;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                   LeaveWindowMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    // Sizes are raised to at least 1 because X refuses a window with a zero width or height.
    s.window = XCreateWindow(dpy_, root_, x, y, std::max(width, 1), std::max(height, 1), 0, vi->depth,
                             InputOutput, vi->visual,
                             CWColormap | CWBorderPixel | CWBackPixmap | CWOverrideRedirect | CWSaveUnder |
                                 CWEventMask,
                             &a);
    XFree(vi);
    popupWindows_.push_back(s.window);
    s.colormap = a.colormap;
    s.doubleBuffer = configAttrib(dpy_, c, GLX_DOUBLEBUFFER) != 0;
    s.context = createPopupContext();
    if (!s.context) {
        destroyPopupSurface(s);
        return PopupSurface{};
    }
    return s;
}

void X11Backend::destroyPopupSurface(PopupSurface& s, bool windowGone) {
    if (!dpy_) return;
    if (s.context) {
        // GLX puts off destroying a context while it is current, so it is released first.
        if (glXGetCurrentContext() == s.context) glXMakeContextCurrent(dpy_, None, None, nullptr);
        glXDestroyContext(dpy_, s.context);
    }
    if (s.window) {
        // Leaving both lists means that a later error naming this window no longer queues it for
        // the menu.
        std::erase(popupWindows_, s.window);
        std::erase(failedPopups_, s.window);
        if (windowGone) {
            // Requests already on their way to it still fail; keep a few
            // such windows known (X never hands their ids out again).
            constexpr size_t kLostKept = 16;
            // At 16 entries the oldest is dropped before the new one is added, so the list never
            // grows past 16.
            if (lostPopups_.size() >= kLostKept) lostPopups_.erase(lostPopups_.begin());
            lostPopups_.push_back(s.window);
        } else {
            XDestroyWindow(dpy_, s.window);
        }
    }
    if (s.colormap) XFreeColormap(dpy_, s.colormap);
    // Cleared so that a second call with the same surface finds nothing to free.
    s = PopupSurface{};
}

// Runs inside Xlib's error handler, where no X request may be made, so it only touches these
// lists. Windows already known to be lost are recognised first and not queued again.
bool X11Backend::popupWindowFailed(::Window w) {
    if (std::find(lostPopups_.begin(), lostPopups_.end(), w) != lostPopups_.end()) return true;
    if (std::find(popupWindows_.begin(), popupWindows_.end(), w) == popupWindows_.end()) return false;
    // Queued once, however many errors name the window. A non-empty list also makes
    // hasBufferedEvents() true, so the loss is noticed even when no X event is waiting.
    if (std::find(failedPopups_.begin(), failedPopups_.end(), w) == failedPopups_.end()) failedPopups_.push_back(w);
    return true;
}

bool X11Backend::makePopupCurrent(const PopupSurface& s) {
    if (!dpy_ || !s.window || !s.context) return false;
    // The program's window is no longer current; makeCurrent() must not
    // take the fast path on stale bookkeeping.
    current_ = nullptr;
    // A ContextSaver later restores the GLX binding but not `current_`, which stays null until
    // makeCurrent() is called for a window.
    return glXMakeContextCurrent(dpy_, s.window, s.window, s.context);
}

}  // namespace qw::x11
