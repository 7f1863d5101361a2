// State queries and options: glutGet, glutDeviceGet, glutSetOption and friends.
#include <cstring>

#include <quillwin/quillwin.h>

#include "api/api_checks.h"
#include "core/accum_emulation.h"
#include "core/index_emulation.h"
#include "core/joystick_poll.h"
#include "core/main_loop.h"
#include "core/menu.h"
#include "devices/devices.h"

using namespace qw;

namespace {

// glutGet answers in stages: settings that can be read before glutInit, then the frame sizes,
// then, once start-up is confirmed, screen values, the current window through windowQuery, and
// last the joystick queries through glutDeviceGet. The order matters, since the later stages use
// the backend. glutSetOption writes the same state that glutGet reads. The remaining calls check
// the window or start-up as needed and pass the work to the backend, the joystick code or OpenGL.
int windowQuery(GLenum query) {
    Window* w = currentWindow();
    if (!w) {
        // Geometry of no window: 0 rather than an error, as callers probe early.
        return 0;
    }
    // These queries are answered from the Window record or by a direct question to the backend and
    // return at once; what is left needs the framebuffer description fetched below.
    switch (query) {
    case GLUT_WINDOW_X:
    case GLUT_WINDOW_Y: {
        // Starts from the recorded position, which stands if the backend leaves x and y alone.
        int x = w->x, y = w->y;
        backend().windowPosition(w->native, x, y);
        return query == GLUT_WINDOW_X ? x : y;
    }
    case GLUT_WINDOW_WIDTH:
        return w->width;
    case GLUT_WINDOW_HEIGHT:
        return w->height;
    case GLUT_WINDOW_PARENT:
        return w->parent;
    case GLUT_WINDOW_NUM_CHILDREN:
        return int(w->children.size());
    case GLUT_WINDOW_CURSOR:
        return w->cursor;
    case GLUT_FULL_SCREEN:
        // A subwindow is never reported as full screen, and the backend is not asked about it.
        return !w->parent && backend().isFullScreen(w->native) ? 1 : 0;
    case GLUT_WINDOW_BORDER_WIDTH:
    case GLUT_WINDOW_HEADER_HEIGHT: {
        // Subwindows have no window manager frame, so both sizes are 0.
        if (w->parent)
            return 0;
        FrameExtents f = backend().frameExtents(w->native);
        return query == GLUT_WINDOW_BORDER_WIDTH ? f.left : f.top;
    }
    case GLUT_RENDERING_CONTEXT:
        return int(reinterpret_cast<intptr_t>(backend().contextHandle(w->native)));
    case GLUT_DIRECT_RENDERING:
        return backend().directRendering(w->native) ? 1 : 0;
    default:
        break;
    }
    // A local copy: the changes below shape the answer and leave the real framebuffer's
    // description alone.
    FramebufferInfo fb = backend().framebufferInfo(w->native);
    // Under emulation the real colour sizes are hidden: a window with 8 bits of red answers 0 for
    // its red size, 8 for its buffer size and 0 for GLUT_WINDOW_RGBA.
    if (w->indexEmulation) {
        // An 8-bit colour-index window, as the program sees it.
        fb.red = fb.green = fb.blue = fb.alpha = 0;
        fb.bufferSize = 8;
        fb.rgba = false;
        fb.colormapSize = kColormapSize;
    }
    // Independent of the block above, so a window using both emulations gets both sets of replaced
    // values.
    if (w->accumEmulation)
        fb.accumRed = fb.accumGreen = fb.accumBlue = fb.accumAlpha = kEmulatedAccumBits;
    switch (query) {
    case GLUT_WINDOW_BUFFER_SIZE: return fb.bufferSize;
    case GLUT_WINDOW_STENCIL_SIZE: return fb.stencil;
    case GLUT_WINDOW_DEPTH_SIZE: return fb.depth;
    case GLUT_WINDOW_RED_SIZE: return fb.red;
    case GLUT_WINDOW_GREEN_SIZE: return fb.green;
    case GLUT_WINDOW_BLUE_SIZE: return fb.blue;
    case GLUT_WINDOW_ALPHA_SIZE: return fb.alpha;
    case GLUT_WINDOW_ACCUM_RED_SIZE: return fb.accumRed;
    case GLUT_WINDOW_ACCUM_GREEN_SIZE: return fb.accumGreen;
    case GLUT_WINDOW_ACCUM_BLUE_SIZE: return fb.accumBlue;
    case GLUT_WINDOW_ACCUM_ALPHA_SIZE: return fb.accumAlpha;
    case GLUT_WINDOW_DOUBLEBUFFER: return fb.doubleBuffer ? 1 : 0;
    case GLUT_WINDOW_RGBA: return fb.rgba ? 1 : 0;
    case GLUT_WINDOW_COLORMAP_SIZE: return fb.colormapSize;
    case GLUT_WINDOW_NUM_SAMPLES: return fb.samples;
    case GLUT_WINDOW_STEREO: return fb.stereo ? 1 : 0;
    case GLUT_WINDOW_FORMAT_ID: return fb.formatId;
    case GLUT_WINDOW_SRGB: return fb.srgb ? 1 : 0;
    default:
        // Reached by a number inside the range isWindowQuery accepts that has no case here; it
        // gives -1 without the unknown-query warning.
        return -1;
    }
}

bool isWindowQuery(GLenum q) {
    // The range takes in every number from GLUT_WINDOW_X to GLUT_WINDOW_SRGB, named or not. The
    // five others are listed singly, and a new window query outside the range must be added here
    // or glutGet will not pass it on.
    return (q >= GLUT_WINDOW_X && q <= GLUT_WINDOW_SRGB) || q == GLUT_FULL_SCREEN ||
           q == GLUT_WINDOW_BORDER_WIDTH || q == GLUT_WINDOW_HEADER_HEIGHT || q == GLUT_RENDERING_CONTEXT ||
           q == GLUT_DIRECT_RENDERING;
}

}  // namespace

extern "C" {

QW_API int glutGet(GLenum query) {
    ToolkitState& s = state();
    const InitSettings& init = s.init;
    // None of these touch the backend, so they come before the start-up check and work before
    // glutInit. Elapsed time is 0 until then.
    switch (query) {
    case GLUT_INIT_STATE: return s.initialised ? 1 : 0;
    case GLUT_INIT_WINDOW_X: return init.x;
    case GLUT_INIT_WINDOW_Y: return init.y;
    case GLUT_INIT_WINDOW_WIDTH: return init.width;
    case GLUT_INIT_WINDOW_HEIGHT: return init.height;
    case GLUT_INIT_DISPLAY_MODE: return int(init.displayMode);
    case GLUT_INIT_MAJOR_VERSION: return init.context.major;
    case GLUT_INIT_MINOR_VERSION: return init.context.minor;
    case GLUT_INIT_FLAGS: return init.context.flags;
    case GLUT_INIT_PROFILE: return init.context.profile;
    case GLUT_ACTION_ON_WINDOW_CLOSE: return s.actionOnWindowClose;
    case GLUT_VERSION: return 30000;  // the interface level offered: 3.0 extensions
    case GLUT_ELAPSED_TIME: return s.initialised ? int(elapsedMs()) : 0;
    case GLUT_SKIP_STALE_MOTION_EVENTS: return s.skipStaleMotion ? 1 : 0;
    case GLUT_GEOMETRY_VISUALIZE_NORMALS: return s.visualizeNormals ? 1 : 0;
    default: break;
    }
    // Has to come before requireInit, as programs may ask for frame sizes before glutInit. With a
    // current window the query goes on to windowQuery, which knows the actual frame.
    if ((query == GLUT_WINDOW_BORDER_WIDTH || query == GLUT_WINDOW_HEADER_HEIGHT) && !currentWindow()) {
        // Before any window: what the window manager would add, as best known.
        if (s.initialised) {
            // The null handle stands for no particular window. Before start-up there is no backend
            // to ask, hence the guessed constants below.
            FrameExtents f = backend().frameExtents(nullptr);
            return query == GLUT_WINDOW_BORDER_WIDTH ? f.left : f.top;
        }
        return query == GLUT_WINDOW_BORDER_WIDTH ? kGuessedFrameExtents.left : kGuessedFrameExtents.top;
    }
    if (!requireInit("glutGet"))
        return -1;
    switch (query) {
    case GLUT_SCREEN_WIDTH: return backend().screenWidth();
    case GLUT_SCREEN_HEIGHT: return backend().screenHeight();
    case GLUT_SCREEN_WIDTH_MM: return backend().screenWidthMM();
    case GLUT_SCREEN_HEIGHT_MM: return backend().screenHeightMM();
    // The requested format goes through emulatedFormat first, so the answer takes account of what
    // the toolkit emulates itself.
    case GLUT_DISPLAY_MODE_POSSIBLE: return backend().formatPossible(emulatedFormat(init.format)) ? 1 : 0;
    case GLUT_MENU_NUM_ITEMS: return currentMenuItemCount();
    default: break;
    }
    // With no current window this gives 0, so GLUT_WINDOW_WIDTH asked after glutInit but before
    // the first window is 0, not -1.
    if (isWindowQuery(query))
        return windowQuery(query);
    // The joystick queries collide with none of glutGet's own.
    if (query >= GLUT_HAS_JOYSTICK && query <= GLUT_JOYSTICK_POLL_RATE)
        return glutDeviceGet(query);
    warning("glutGet: unknown query 0x%x", query);
    return -1;
}

QW_API int glutDeviceGet(GLenum query) {
    if (!requireInit("glutDeviceGet"))
        return -1;
    ToolkitState& s = state();
    int answer = 0;
    // The device code is asked first, and its return value says whether it knew the query; the
    // answer is separate, so 0 is a valid reply. The cases below apply only when it declined.
    if (deviceQuery(int(query), answer))
        return answer;
    switch (query) {
    case GLUT_HAS_KEYBOARD: return 1;
    case GLUT_HAS_MOUSE: return 1;
    case GLUT_NUM_MOUSE_BUTTONS: return 3;
    case GLUT_DEVICE_IGNORE_KEY_REPEAT: {
        Window* w = currentWindow();
        return w && w->ignoreKeyRepeat ? 1 : 0;
    }
    case GLUT_DEVICE_KEY_REPEAT: return s.keyRepeatMode;
    // When the device code has not answered these, the reply is that no such device exists and it
    // has no buttons or dials.
    case GLUT_HAS_SPACEBALL:
    case GLUT_HAS_DIAL_AND_BUTTON_BOX:
    case GLUT_HAS_TABLET:
    case GLUT_NUM_SPACEBALL_BUTTONS:
    case GLUT_NUM_BUTTON_BOX_BUTTONS:
    case GLUT_NUM_DIALS:
    case GLUT_NUM_TABLET_BUTTONS:
        return 0;
    // The interval belongs to the current window, so it can differ between windows; without one it
    // is 0.
    case GLUT_JOYSTICK_POLL_RATE: {
        Window* w = currentWindow();
        return w ? w->cb.joystickPollMs : 0;
    }
    default:
        warning("glutDeviceGet: unknown query 0x%x", query);
        return -1;
    }
}

QW_API int glutGetModifiers(void) {
    ToolkitState& s = state();
    // A negative value marks the time outside input callbacks, because 0 is a real answer meaning
    // no modifier is held. The last known modifiers are returned then, along with the warning.
    if (s.modifiers < 0) {
        warning("glutGetModifiers called outside an input callback");
        return s.lastModifiers;
    }
    return s.modifiers;
}

QW_API void glutSetOption(GLenum option, int value) {
    ToolkitState& s = state();
    // No start-up check, so options can be set before glutInit, which then builds on them.
    switch (option) {
    case GLUT_ACTION_ON_WINDOW_CLOSE:
        // The close actions are consecutive constants, so a range test is enough. An invalid value
        // leaves the current action in force.
        if (value < GLUT_ACTION_EXIT || value > GLUT_ACTION_CONTINUE_EXECUTION) {
            warning("glutSetOption: invalid window-close action %d", value);
            return;
        }
        s.actionOnWindowClose = value;
        return;
    case GLUT_INIT_WINDOW_X:
        // The shared check takes a pair, so 0 fills the other coordinate. Only x is stored: with y
        // at 40, setting x to 50 gives 50, 40.
        if (checkWindowPosition("glutSetOption", value, 0)) {
            s.init.x = value;
            s.init.positionSet = true;
        }
        return;
    case GLUT_INIT_WINDOW_Y:
        if (checkWindowPosition("glutSetOption", 0, value)) {
            s.init.y = value;
            s.init.positionSet = true;
        }
        return;
    // Here 1 fills the other dimension, so the check turns on the value given and the stored
    // height is untouched.
    case GLUT_INIT_WINDOW_WIDTH: if (checkWindowSize("glutSetOption", value, 1)) s.init.width = value; return;
    case GLUT_INIT_WINDOW_HEIGHT: if (checkWindowSize("glutSetOption", 1, value)) s.init.height = value; return;
    // Goes through the public call so that the derived format is recomputed along with the mode
    // bits.
    case GLUT_INIT_DISPLAY_MODE: glutInitDisplayMode(unsigned(value)); return;
    case GLUT_RENDERING_CONTEXT: s.useCurrentContext = value == GLUT_USE_CURRENT_CONTEXT; return;
    case GLUT_DIRECT_RENDERING:
        // Two flags encode three choices: forced indirect gives false and false, forced direct
        // gives true and true, and any other value gives true and false, which prefers direct
        // rendering without insisting on it.
        s.init.context.direct = value != GLUT_FORCE_INDIRECT_CONTEXT;
        s.init.context.forceDirect = value == GLUT_FORCE_DIRECT_CONTEXT;
        return;
    case GLUT_SKIP_STALE_MOTION_EVENTS: s.skipStaleMotion = value != 0; return;
    case GLUT_GEOMETRY_VISUALIZE_NORMALS: s.visualizeNormals = value != 0; return;
    case GLUT_ALLOW_NEGATIVE_WINDOW_POSITION: s.allowNegativePosition = value != 0; return;
    // Zero and negative counts are dropped silently. The count lives in the format, which a later
    // glutInitDisplayMode or glutInitDisplayString replaces as a whole.
    case GLUT_MULTISAMPLE_OPTION: if (value > 0) s.init.format.samples = value; return;
    default:
        warning("glutSetOption: unknown option 0x%x", option);
    }
}

QW_API int* glutGetModeValues(GLenum mode, int* size) {
    // Multisample counts on offer are not enumerated by this backend.
    if (size)
        *size = 0;
    return nullptr;
}

QW_API int glutExtensionSupported(const char* name) {
    // Extension names contain no spaces, and a name with one could match across two neighbours in
    // a space-separated list, so it is answered with 0.
    if (!requireWindow("glutExtensionSupported") || !name || !*name || std::strchr(name, ' '))
        return 0;
    return backend().extensionSupported(name) ? 1 : 0;
}

QW_API GLUTproc glutGetProcAddress(const char* procName) {
    // A null name gives a null pointer without a warning.
    if (!requireInit("glutGetProcAddress") || !procName)
        return nullptr;
    return backend().procAddress(procName);
}

// Per window: a new window, subwindows included, delivers repeats.
QW_API void glutIgnoreKeyRepeat(int ignore) {
    if (!requireInit("glutIgnoreKeyRepeat"))
        return;
    if (Window* w = currentWindow())
        w->ignoreKeyRepeat = ignore != 0;
    else
        warning("glutIgnoreKeyRepeat: no current window");
}

QW_API void glutSetKeyRepeat(int repeatMode) {
    if (repeatMode < GLUT_KEY_REPEAT_OFF || repeatMode > GLUT_KEY_REPEAT_DEFAULT) {
        warning("glutSetKeyRepeat: invalid mode %d", repeatMode);
        return;
    }
    // Stored before the start-up check, so the mode is remembered even when the backend cannot be
    // told yet.
    state().keyRepeatMode = repeatMode;
    if (requireInit("glutSetKeyRepeat"))
        backend().setGlobalKeyRepeat(repeatMode);
}

QW_API void glutForceJoystickFunc(void) {
    // With no joystick present there is no reading to give.
    if (Window* w = requireWindow("glutForceJoystickFunc"))
        forceJoystickReading(*w);
}

QW_API void glutReportErrors(void) {
    GLenum error;
    // OpenGL can hold several error flags at once and glGetError clears one per call, so it is
    // repeated until none is left. Stopping after the first would blame leftovers on later code.
    while ((error = glGetError()) != GL_NO_ERROR)
        warning("GL error: %s", reinterpret_cast<const char*>(gluErrorString(error)));
}

}  // extern "C"
