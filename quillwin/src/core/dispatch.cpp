#include "dispatch.h"

#include <cstdlib>

#include <quillwin/quillwin.h>

#include "menu.h"
#include "report.h"
#include "touch_dispatch.h"
#include "windows.h"

namespace qw {

namespace {

int g_contextWindow = 0;

void closeRequested(int id);

void handleKeyDown(Window& w, const Event& e) {
    ToolkitState& s = state();
    if (e.repeat && s.ignoreKeyRepeat)
        return;
    ModifierScope scope(e.modifiers);
    if (e.key >= 0 && w.cb.keyboard) {
        makeWindowCurrent(w);
        w.cb.keyboard(static_cast<unsigned char>(e.key), e.x, e.y);
    } else if (e.key < 0 && e.special && w.cb.special) {
        makeWindowCurrent(w);
        w.cb.special(e.special, e.x, e.y);
    }
}

void handleKeyUp(Window& w, const Event& e) {
    ToolkitState& s = state();
    if (e.repeat && s.ignoreKeyRepeat)
        return;
    ModifierScope scope(e.modifiers);
    if (e.key >= 0 && w.cb.keyboardUp) {
        makeWindowCurrent(w);
        w.cb.keyboardUp(static_cast<unsigned char>(e.key), e.x, e.y);
    } else if (e.key < 0 && e.special && w.cb.specialUp) {
        makeWindowCurrent(w);
        w.cb.specialUp(e.special, e.x, e.y);
    }
}

void handleButton(Window& w, const Event& e, bool down) {
    ToolkitState& s = state();
    int bit = e.button < 16 ? (1 << e.button) : 0;
    if (down) {
        s.buttonsHeld |= bit;
        if (menuButtonPress(w, e)) {
            // The press opened a menu: its release belongs to the menu too,
            // even when the server queued it for this window before the grab.
            w.menuOwnedButtons |= bit;
            return;
        }
    } else {
        s.buttonsHeld &= ~bit;
        if (w.menuOwnedButtons & bit) {
            w.menuOwnedButtons &= ~bit;
            return;
        }
    }
    if (w.cb.mouse) {
        ModifierScope scope(e.modifiers);
        makeWindowCurrent(w);
        w.cb.mouse(e.button, down ? GLUT_DOWN : GLUT_UP, e.x, e.y);
    }
}

void handleWheel(Window& w, const Event& e) {
    ModifierScope scope(e.modifiers);
    if (w.cb.wheel) {
        makeWindowCurrent(w);
        w.cb.wheel(e.wheel, e.direction, e.x, e.y);
    } else if (w.cb.mouse) {
        // Without a wheel callback the wheel reads as buttons 3/4 (vertical)
        // and 5/6 (horizontal), pressed and released.
        int button = 3 + 2 * e.wheel + (e.direction > 0 ? 0 : 1);
        makeWindowCurrent(w);
        w.cb.mouse(button, GLUT_DOWN, e.x, e.y);
        if (Window* again = findWindow(e.window); again && again->cb.mouse)
            again->cb.mouse(button, GLUT_UP, e.x, e.y);
    }
}

void handleMotion(Window& w, const Event& e) {
    ToolkitState& s = state();
    bool dragging = (e.buttons & 0x7) != 0 || (s.buttonsHeld & 0x7) != 0;
    auto& cb = dragging ? w.cb.motion : w.cb.passiveMotion;
    if (cb) {
        makeWindowCurrent(w);
        cb(e.x, e.y);
    }
}

void handleConfigure(Window& w, const Event& e) {
    bool moved = e.x != w.x || e.y != w.y;
    bool resized = e.width != w.width || e.height != w.height;
    w.x = e.x;
    w.y = e.y;
    if (resized) {
        w.width = e.width;
        w.height = e.height;
        w.needReshape = true;
        w.needRedisplay = true;
    }
    w.haveSize = true;
    if (moved && w.cb.position) {
        makeWindowCurrent(w);
        w.cb.position(e.x, e.y);
    }
}

void deliverStatus(Window& w, int status) {
    if (status == w.visibilityState)
        return;
    int previous = w.visibilityState;
    w.visibilityState = status;
    if (w.cb.windowStatus) {
        makeWindowCurrent(w);
        w.cb.windowStatus(status);
    }
    bool wasVisible = previous != GLUT_HIDDEN && previous != GLUT_FULLY_COVERED && previous != -1;
    bool isVisible = status != GLUT_HIDDEN && status != GLUT_FULLY_COVERED;
    if (w.cb.visibility && (wasVisible != isVisible || previous == -1)) {
        if (Window* again = findWindow(w.id)) {
            makeWindowCurrent(*again);
            again->cb.visibility(isVisible ? GLUT_VISIBLE : GLUT_NOT_VISIBLE);
        }
    }
}

void dispatchOne(const Event& e) {
    ToolkitState& s = state();
    if (e.type == EventType::MenuChosen || e.type == EventType::MenuClosed) {
        menuHandleEvent(e);
        return;
    }
    Window* w = findWindow(e.window);
    if (!w || w->destroying)
        return;
    switch (e.type) {
    case EventType::Expose:
        w->needRedisplay = true;
        break;
    case EventType::Configure:
        handleConfigure(*w, e);
        break;
    case EventType::Map:
        w->visible = true;
        w->shownOnce = true;
        w->needRedisplay = true;
        break;
    case EventType::Unmap:
        w->visible = false;
        deliverStatus(*w, GLUT_HIDDEN);
        break;
    case EventType::Visibility:
        deliverStatus(*w, e.a);
        break;
    case EventType::KeyDown:
        s.lastModifiers = e.modifiers;
        handleKeyDown(*w, e);
        break;
    case EventType::KeyUp:
        s.lastModifiers = e.modifiers;
        handleKeyUp(*w, e);
        break;
    case EventType::ButtonDown:
    case EventType::ButtonUp:
        s.lastModifiers = e.modifiers;
        handleButton(*w, e, e.type == EventType::ButtonDown);
        break;
    case EventType::Wheel:
        handleWheel(*w, e);
        break;
    case EventType::Motion:
        handleMotion(*w, e);
        break;
    case EventType::Enter:
        s.pointerWindow = w->id;
        if (w->cb.entry) {
            makeWindowCurrent(*w);
            w->cb.entry(GLUT_ENTERED);
        }
        break;
    case EventType::Leave:
        if (s.pointerWindow == w->id)
            s.pointerWindow = 0;
        if (w->cb.entry) {
            makeWindowCurrent(*w);
            w->cb.entry(GLUT_LEFT);
        }
        break;
    case EventType::FocusIn:
        s.focusWindow = w->id;
        break;
    case EventType::FocusOut:
        if (s.focusWindow == w->id)
            s.focusWindow = 0;
        break;
    case EventType::CloseRequest:
        closeRequested(w->id);
        break;
    case EventType::TouchDown:
    case EventType::TouchMove:
    case EventType::TouchUp:
        deliverTouch(*w, e);
        break;
    default:
        break;
    }
}

void closeRequested(int id) {
    ToolkitState& s = state();
    Window* w = findWindow(id);
    if (!w)
        return;
    if (w->cb.close) {
        makeWindowCurrent(*w);
        w->cb.close();
        if (!s.initialised)
            return;
    }
    switch (s.actionOnWindowClose) {
    case GLUT_ACTION_GLUTMAINLOOP_RETURNS:
        destroyWindow(id);
        s.leaveLoop = true;
        break;
    case GLUT_ACTION_CONTINUE_EXECUTION:
        destroyWindow(id);
        break;
    default:
        glutExit();
        std::exit(0);
    }
}

}  // namespace

int contextWindow() { return g_contextWindow; }
void markContextCurrent(int windowId) { g_contextWindow = windowId; }

void makeWindowCurrent(Window& w) {
    state().currentWindow = w.id;
    if (g_contextWindow != w.id) {
        backend().makeCurrent(w.native);
        g_contextWindow = w.id;
    }
}

ModifierScope::ModifierScope(int modifiers) { state().modifiers = modifiers; }
ModifierScope::~ModifierScope() { state().modifiers = -1; }

void dispatchEvents(const std::vector<Event>& events) {
    for (const Event& e : events) {
        dispatchOne(e);
        if (!state().initialised)
            return;
    }
}

}  // namespace qw
