// EGL configurations and contexts for the backends that draw through EGL
// (headless pbuffers, Wayland windows): what the display mode and context
// request mean there, and the GL facts read back from them.
#pragma once

#include <string>

#include <EGL/egl.h>

#include "core/backend.h"

namespace qw::egl {

// The configuration closest to the display mode among those that can draw
// to surfaceType (EGL_PBUFFER_BIT, EGL_WINDOW_BIT); null with a reason.
EGLConfig chooseConfig(EGLDisplay dpy, EGLint surfaceType, const PixelFormatRequest& format, std::string& error);

// True when the request names a version, profile or flags (not the default 1.0 context).
bool specificContext(const ContextRequest& request);

// A context for the request, sharing objects with share where the two can;
// EGL_NO_CONTEXT with a reason.
EGLContext createContext(EGLDisplay dpy, EGLConfig config, EGLContext share, const ContextRequest& request,
                         std::string& error);

// With the new context current: false with a reason when the driver gave an
// older version than the request names.
bool contextVersionMet(const ContextRequest& request, std::string& error);

FramebufferInfo framebufferInfo(EGLDisplay dpy, EGLConfig config, bool doubleBuffer);

// The current context's extension; false without one.
bool extensionSupported(const char* name);

// Entry points that exist for the current context only: EGL hands out a
// stub for any GL name.
void (*procAddress(EGLDisplay dpy, const char* name))();

}  // namespace qw::egl
