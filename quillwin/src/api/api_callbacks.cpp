// Callback registration, plain and user-data forms.
#include <quillwin/quillwin.h>

#include "api/api_checks.h"
#include "core/timers.h"
#include "core/touch_dispatch.h"

using namespace qw;

// Each window callback comes in two registrations that store into the same
// slot of the current window: Func(fn) and FuncUcall(fn, data). `then`
// runs on the window after the change.
#define QW_WINDOW_CALLBACK_THEN(Func, field, then)                                       \
    QW_API void Func(decltype(WindowCallbacks::field.plain) fn) {                           \
        if (Window* w = requireWindow(#Func)) {                                            \
            w->cb.field.setPlain(fn);                                                      \
            then(*w);                                                                      \
        }                                                                                  \
    }                                                                                      \
    QW_API void Func##Ucall(decltype(WindowCallbacks::field.ucall) fn, void* data) {       \
        if (Window* w = requireWindow(#Func "Ucall")) {                                    \
            w->cb.field.setUcall(fn, data);                                                \
            then(*w);                                                                      \
        }                                                                                  \
    }

// The macro pastes `then(*w);` into both functions it makes, so a callback with no follow-up work
// still needs something callable on a Window. This is that empty step.
static void nothingMore(Window&) {}
#define QW_WINDOW_CALLBACK(Func, field) QW_WINDOW_CALLBACK_THEN(Func, field, nothingMore)

extern "C" {

// Each line here exports two functions: this one gives glutReshapeFunc(fn) and
// glutReshapeFuncUcall(fn, data), and a warning about a missing window carries the exact name that
// was called. The parameter types are taken from the field in WindowCallbacks, so changing a
// field's type there changes the public signature. A null function is stored without comment,
// unlike in glutDisplayFunc.
QW_WINDOW_CALLBACK(glutReshapeFunc, reshape)
QW_WINDOW_CALLBACK(glutPositionFunc, position)
QW_WINDOW_CALLBACK(glutKeyboardFunc, keyboard)
QW_WINDOW_CALLBACK(glutKeyboardUpFunc, keyboardUp)
QW_WINDOW_CALLBACK(glutSpecialFunc, special)
QW_WINDOW_CALLBACK(glutSpecialUpFunc, specialUp)
QW_WINDOW_CALLBACK(glutMouseFunc, mouse)
QW_WINDOW_CALLBACK(glutMotionFunc, motion)
QW_WINDOW_CALLBACK(glutPassiveMotionFunc, passiveMotion)
QW_WINDOW_CALLBACK(glutMouseWheelFunc, wheel)
QW_WINDOW_CALLBACK(glutEntryFunc, entry)
QW_WINDOW_CALLBACK(glutWindowStatusFunc, windowStatus)
QW_WINDOW_CALLBACK(glutCloseFunc, close)
QW_WINDOW_CALLBACK(glutOverlayDisplayFunc, overlayDisplay)
QW_WINDOW_CALLBACK(glutSpaceballMotionFunc, spaceballMotion)
QW_WINDOW_CALLBACK(glutSpaceballRotateFunc, spaceballRotate)
QW_WINDOW_CALLBACK(glutSpaceballButtonFunc, spaceballButton)
QW_WINDOW_CALLBACK(glutButtonBoxFunc, buttonBox)
QW_WINDOW_CALLBACK(glutDialsFunc, dials)
QW_WINDOW_CALLBACK(glutTabletMotionFunc, tabletMotion)
QW_WINDOW_CALLBACK(glutTabletButtonFunc, tabletButton)
QW_WINDOW_CALLBACK(glutMultiEntryFunc, multiEntry)
// Whether a window takes touches depends on these two.
QW_WINDOW_CALLBACK_THEN(glutMultiButtonFunc, multiButton, updateTouchSelection)
QW_WINDOW_CALLBACK_THEN(glutMultiMotionFunc, multiMotion, updateTouchSelection)
QW_WINDOW_CALLBACK(glutMultiPassiveFunc, multiPassive)

QW_API void glutDisplayFunc(void (*callback)(void)) {
    // Written out by hand, not with the macro, because a null display callback deserves a warning.
    Window* w = requireWindow("glutDisplayFunc");
    if (!w)
        return;
    // The warning does not stop the call: the null is still stored below and replaces the earlier
    // callback.
    if (!callback)
        warning("glutDisplayFunc: a null display callback leaves window %d unable to redraw", w->id);
    w->cb.display.setPlain(callback);
}

QW_API void glutDisplayFuncUcall(void (*callback)(void*), void* data) {
    Window* w = requireWindow("glutDisplayFuncUcall");
    if (!w)
        return;
    // As in the plain form, null is reported and then stored, here together with its data pointer.
    if (!callback)
        warning("glutDisplayFuncUcall: a null display callback leaves window %d unable to redraw", w->id);
    w->cb.display.setUcall(callback, data);
}

// The classic visibility callback and the window-status callback report the
// same facts; both may be registered.
QW_API void glutVisibilityFunc(void (*callback)(int)) {
    // This goes into its own slot, apart from the one glutWindowStatusFunc fills, so registering
    // one leaves the other in place.
    if (Window* w = requireWindow("glutVisibilityFunc"))
        w->cb.visibility.setPlain(callback);
}

QW_API void glutVisibilityFuncUcall(void (*callback)(int, void*), void* data) {
    if (Window* w = requireWindow("glutVisibilityFuncUcall"))
        w->cb.visibility.setUcall(callback, data);
}

// Close and the older "window-manager close" registration are one callback.
QW_API void glutWMCloseFunc(void (*callback)(void)) { glutCloseFunc(callback); }

QW_API void glutJoystickFunc(void (*callback)(unsigned int, int, int, int), int pollInterval) {
    Window* w = requireWindow("glutJoystickFunc");
    if (!w)
        return;
    w->cb.joystick.setPlain(callback);
    // The interval is kept exactly as given, zero and negative values included; only the first
    // deadline below is clamped.
    w->cb.joystickPollMs = pollInterval;
    // The first poll falls one interval from now, and registering again restarts that wait. At
    // 5000 ms an interval of 25 gives 5025, while 0 or -10 gives 5000, due at once and never in
    // the past.
    w->cb.joystickNextPoll = elapsedMs() + (pollInterval > 0 ? pollInterval : 0);
}

QW_API void glutJoystickFuncUcall(void (*callback)(unsigned int, int, int, int, void*), int pollInterval, void* data) {
    Window* w = requireWindow("glutJoystickFuncUcall");
    if (!w)
        return;
    w->cb.joystick.setUcall(callback, data);
    w->cb.joystickPollMs = pollInterval;
    // Must stay the same rule as in glutJoystickFunc, since both forms share the poll fields and
    // the later call decides them.
    w->cb.joystickNextPoll = elapsedMs() + (pollInterval > 0 ? pollInterval : 0);
}

QW_API void glutTimerFunc(unsigned int msecs, void (*callback)(int), int value) {
    // Timers belong to no window, so the toolkit has to be initialised but a current window is not
    // needed.
    if (!requireInit("glutTimerFunc"))
        return;
    // Null is turned away here, before anything is queued, whereas the window callbacks accept it
    // as a value to store.
    if (!callback) {
        warning("glutTimerFunc: null callback ignored");
        return;
    }
    // The function is wrapped in a Callback so that addTimer takes one type for both forms;
    // glutTimerFuncUcall differs only in filling it with setUcall.
    Callback<int> fn;
    fn.setPlain(callback);
    addTimer(msecs, fn, value);
}

QW_API void glutTimerFuncUcall(unsigned int msecs, void (*callback)(int, void*), int value, void* data) {
    if (!requireInit("glutTimerFuncUcall"))
        return;
    if (!callback) {
        warning("glutTimerFuncUcall: null callback ignored");
        return;
    }
    Callback<int> fn;
    fn.setUcall(callback, data);
    addTimer(msecs, fn, value);
}

// There is one idle callback for the whole toolkit, held in the shared state and not in a window,
// so a new registration replaces the old one whichever window is current. Null is stored as given,
// with no warning.
QW_API void glutIdleFunc(void (*callback)(void)) {
    if (requireInit("glutIdleFunc"))
        state().idle.setPlain(callback);
}

QW_API void glutIdleFuncUcall(void (*callback)(void*), void* data) {
    if (requireInit("glutIdleFuncUcall"))
        state().idle.setUcall(callback, data);
}

}  // extern "C"
