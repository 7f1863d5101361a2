// Window management calls.
#include <algorithm>

#include <quillwin/quillwin.h>

#include "api/api_checks.h"
#include "core/dispatch.h"
#include "core/windows.h"

using namespace qw;

extern "C" {

QW_API int glutCreateWindow(const char* title) {
    if (!requireInit("glutCreateWindow"))
        return 0;
    const InitSettings& init = state().init;
    // Parent 0 makes this a top-level window; a subwindow passes its parent's id in the same
    // place. A null title becomes an empty one.
    return createWindow(title ? title : "", 0, init.x, init.y, init.width, init.height);
}

QW_API int glutCreateSubWindow(int window, int x, int y, int width, int height) {
    if (!requireInit("glutCreateSubWindow"))
        return 0;
    Window* parent = findWindow(window);
    if (!parent) {
        fatal("glutCreateSubWindow: no window with id %d", window);
        return 0;
    }
    // Negative sizes count from the parent's far edge.
    long long w = width < 0 ? 0LL + parent->width + width - x : width;
    // With a parent 300 high, y = 20 and height = -30 this gives 300 - 30 - 20 = 250, so the
    // subwindow ends at 270, 30 short of the parent's edge. The leading 0LL makes the sum 64-bit,
    // so extreme int arguments cannot overflow.
    long long h = height < 0 ? 0LL + parent->height + height - y : height;
    // A size of 0, or a negative one that uses up more than the parent has left, becomes 1.
    w = std::max(w, 1LL);
    h = std::max(h, 1LL);
    // A subwindow cannot be refused like a setting: it is made within limits.
    if (!checkWindowSize("glutCreateSubWindow", w, h)) {
        // The lower limit is already applied, so just the upper one is needed here. It must come
        // before the casts to int in the createWindow call.
        w = std::min(w, kMaxWindowSide);
        h = std::min(h, kMaxWindowSide);
    }
    // The position is limited after the size is worked out, so a negative size is still measured
    // from the x and y the caller gave.
    if (!checkWindowPosition("glutCreateSubWindow", x, y)) {
        x = int(std::clamp<long long>(x, kMinWindowCoord, kMaxWindowCoord));
        y = int(std::clamp<long long>(y, kMinWindowCoord, kMaxWindowCoord));
    }
    return createWindow("", window, x, y, int(w), int(h));
}

QW_API void glutDestroyWindow(int window) {
    if (!requireInit("glutDestroyWindow"))
        return;
    if (!findWindow(window)) {
        warning("glutDestroyWindow: no window with id %d", window);
        return;
    }
    destroyWindow(window);
}

QW_API void glutSetWindow(int window) {
    if (!requireInit("glutSetWindow"))
        return;
    Window* w = findWindow(window);
    // A window being destroyed can still be found by its id, but it must not become current again;
    // the caller gets the same warning as for an unknown id.
    if (!w || w->destroying) {
        warning("glutSetWindow: no window with id %d", window);
        return;
    }
    makeWindowCurrent(*w);
}

QW_API int glutGetWindow(void) {
    // This query does not go through requireInit: before initialisation it simply answers 0.
    if (!state().initialised)
        return 0;
    return state().currentWindow;
}

QW_API void glutSetWindowTitle(const char* title) {
    Window* w = requireWindow("glutSetWindowTitle");
    if (!w)
        return;
    if (w->parent) {
        return;  // subwindows have no title of their own
    }
    // The window's own record is updated first and then handed to the backend, so a null title
    // reaches both as an empty string.
    w->title = title ? title : "";
    backend().setTitle(w->native, w->title);
}

QW_API void glutSetIconTitle(const char* title) {
    Window* w = requireWindow("glutSetIconTitle");
    // A subwindow is passed over silently here, unlike in glutIconifyWindow, which warns.
    if (!w || w->parent)
        return;
    w->iconTitle = title ? title : "";
    backend().setIconTitle(w->native, w->iconTitle);
}

QW_API void glutReshapeWindow(int width, int height) {
    Window* w = requireWindow("glutReshapeWindow");
    if (!w)
        return;
    if (!checkWindowSize("glutReshapeWindow", width, height))
        return;
    // A full-screen top-level window leaves full screen before it is resized. The size check comes
    // first, so a refused size leaves full screen as it was.
    if (!w->parent && backend().isFullScreen(w->native))
        backend().setFullScreen(w->native, false);
    backend().resizeWindow(w->native, width, height);
}

QW_API void glutPositionWindow(int x, int y) {
    Window* w = requireWindow("glutPositionWindow");
    if (!w || !checkWindowPosition("glutPositionWindow", x, y))
        return;
    // As for reshaping, but full screen is left only if the backend knows top-level positions.
    // Otherwise the window stays full screen and the move is still passed on.
    if (!w->parent && backend().isFullScreen(w->native) && backend().topLevelPositionsKnown())
        backend().setFullScreen(w->native, false);
    backend().moveWindow(w->native, x, y);
}

QW_API void glutShowWindow(void) {
    if (Window* w = requireWindow("glutShowWindow")) {
        // This records what the program asked for, apart from what the backend does with it;
        // hiding and iconifying set it back to false.
        w->showWanted = true;
        backend().showWindow(w->native);
    }
}

QW_API void glutHideWindow(void) {
    if (Window* w = requireWindow("glutHideWindow")) {
        w->showWanted = false;
        backend().hideWindow(w->native);
    }
}

QW_API void glutIconifyWindow(void) {
    Window* w = requireWindow("glutIconifyWindow");
    if (!w)
        return;
    if (w->parent) {
        warning("glutIconifyWindow: window %d is a subwindow", w->id);
        return;
    }
    w->showWanted = false;
    backend().iconifyWindow(w->native);
}

QW_API void glutPushWindow(void) {
    if (Window* w = requireWindow("glutPushWindow"))
        backend().lowerWindow(w->native);
}

QW_API void glutPopWindow(void) {
    if (Window* w = requireWindow("glutPopWindow"))
        backend().raiseWindow(w->native);
}

namespace {

// The top-level window full screen is asked of, or null after the warning
// for a subwindow (which has no screen of its own to fill).
Window* fullScreenTarget(const char* what) {
    // Null stands for two cases, no current window and a subwindow. Callers need no message of
    // their own for either.
    Window* w = requireWindow(what);
    if (w && w->parent) {
        warning("%s: window %d is a subwindow", what, w->id);
        return nullptr;
    }
    return w;
}

}  // namespace

// Full screen follows the window manager's state, which the user can change
// too; asking for the state the window is in changes nothing.
QW_API void glutFullScreen(void) {
    Window* w = fullScreenTarget("glutFullScreen");
    if (w && !backend().isFullScreen(w->native))
        backend().setFullScreen(w->native, true);
}

QW_API void glutLeaveFullScreen(void) {
    Window* w = fullScreenTarget("glutLeaveFullScreen");
    if (w && backend().isFullScreen(w->native))
        backend().setFullScreen(w->native, false);
}

QW_API void glutFullScreenToggle(void) {
    // The state is asked of the backend at each call instead of being remembered, so a change made
    // by the user is toggled correctly.
    if (Window* w = fullScreenTarget("glutFullScreenToggle"))
        backend().setFullScreen(w->native, !backend().isFullScreen(w->native));
}

QW_API void glutPostRedisplay(void) {
    // Posting just sets a flag, so several posts before the flag is next handled count as one.
    if (Window* w = requireWindow("glutPostRedisplay"))
        w->needRedisplay = true;
}

QW_API void glutPostWindowRedisplay(int window) {
    if (!requireInit("glutPostWindowRedisplay"))
        return;
    Window* w = findWindow(window);
    if (!w) {
        warning("glutPostWindowRedisplay: no window with id %d", window);
        return;
    }
    // The window is marked by id; the current window stays what it was.
    w->needRedisplay = true;
}

QW_API void glutSwapBuffers(void) {
    Window* w = requireWindow("glutSwapBuffers");
    if (!w)
        return;
    makeWindowCurrent(*w);
    backend().swapBuffers(w->native);
    // With a software renderer the first frame after a resize can land in a
    // buffer of the old size; the next one is drawn at the new size.
    if (w->redrawAfterSwap) {
        // The flag is cleared as the redraw is requested, so one setting of it leads to one extra
        // frame and not to an endless chain of them.
        w->redrawAfterSwap = false;
        w->needRedisplay = true;
    }
}

QW_API void glutSetCursor(int cursor) {
    Window* w = requireWindow("glutSetCursor");
    if (!w)
        return;
    // The arrows and corners form one unbroken run of values, so a range test covers them; the
    // other three lie outside it and are compared singly. An unknown value leaves the previous
    // cursor in place.
    bool known = (cursor >= GLUT_CURSOR_RIGHT_ARROW && cursor <= GLUT_CURSOR_BOTTOM_LEFT_CORNER) ||
                 cursor == GLUT_CURSOR_INHERIT || cursor == GLUT_CURSOR_NONE || cursor == GLUT_CURSOR_FULL_CROSSHAIR;
    if (!known) {
        warning("glutSetCursor: unknown cursor %d", cursor);
        return;
    }
    w->cursor = cursor;
    backend().setCursor(w->native, cursor);
}

QW_API void glutWarpPointer(int x, int y) {
    if (Window* w = requireWindow("glutWarpPointer"))
        backend().warpPointer(w->native, x, y);
}

QW_API void* glutGetWindowData(void) {
    Window* w = requireWindow("glutGetWindowData");
    // Null can mean that there is no current window or that no data was stored.
    return w ? w->userData : nullptr;
}

QW_API void glutSetWindowData(void* data) {
    if (Window* w = requireWindow("glutSetWindowData"))
        w->userData = data;
}

// No overlay planes are offered: establishing one is reported, the queries say so.
QW_API void glutEstablishOverlay(void) {
    if (requireWindow("glutEstablishOverlay"))
        warning("glutEstablishOverlay: overlays are not available");
}
// The empty overlay calls let programs written for overlays link and run on the normal layer.
QW_API void glutRemoveOverlay(void) {}
QW_API void glutUseLayer(GLenum layer) {
    if (layer != GLUT_NORMAL)
        warning("glutUseLayer: only the normal layer is available");
}
QW_API void glutPostOverlayRedisplay(void) {}
QW_API void glutPostWindowOverlayRedisplay(int) {}
QW_API void glutShowOverlay(void) {}
QW_API void glutHideOverlay(void) {}
QW_API int glutLayerGet(GLenum query) {
    switch (query) {
    case GLUT_OVERLAY_POSSIBLE:
    case GLUT_HAS_OVERLAY:
    case GLUT_OVERLAY_DAMAGED:
        return 0;
    case GLUT_LAYER_IN_USE:
        return GLUT_NORMAL;
    // With no overlay there is no transparent index, so -1 is a regular answer here. An unknown
    // query returns -1 too, but with a warning.
    case GLUT_TRANSPARENT_INDEX:
        return -1;
    case GLUT_NORMAL_DAMAGED: {
        // Reports the flag that glutPostRedisplay sets. Without a current window the answer is 0,
        // as if nothing were pending.
        Window* w = currentWindow();
        return w && w->needRedisplay ? 1 : 0;
    }
    default:
        warning("glutLayerGet: unknown query 0x%x", query);
        return -1;
    }
}

}  // extern "C"
