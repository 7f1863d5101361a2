#include "dispatch.h"

#include <cstdlib>

#include <quillwin/quillwin.h>

#include "menu.h"
#include "report.h"
#include "touch_dispatch.h"
#include "window_status.h"
#include "windows.h"

namespace qw {

namespace {

int g_contextWindow = 0;

void closeRequested(int id);

void handleKeyDown(Window& w, const Event& e) {
    if (e.repeat && w.ignoreKeyRepeat)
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
    if (e.repeat && w.ignoreKeyRepeat)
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
        ModifierScope scope(e.modifiers);
        makeWindowCurrent(w);
        cb(e.x, e.y);
    }
}

// The position a program is told of: a subwindow's place in its parent, a
// top-level window's frame corner (the client area less the frame).
void reportPosition(Window& w) {
    if (!w.haveSize || (!w.parent && !backend().topLevelPositionsKnown()))
        return;
    int x = w.x, y = w.y;
    if (!w.parent) {
        FrameExtents f = backend().frameExtents(w.native);
        x -= f.left;
        y -= f.top;
    }
    if (w.positionKnown && x == w.reportedX && y == w.reportedY)
        return;
    w.positionKnown = true;
    w.reportedX = x;
    w.reportedY = y;
    if (w.cb.position) {
        makeWindowCurrent(w);
        w.cb.position(x, y);
    }
}

void handleConfigure(Window& w, const Event& e) {
    bool resized = e.width != w.width || e.height != w.height;
    w.x = e.x;
    w.y = e.y;
    if (resized) {
        w.width = e.width;
        w.height = e.height;
        w.needReshape = true;
        w.needRedisplay = true;
        w.redrawAfterSwap = true;
    }
    w.haveSize = true;
    reportPosition(w);
}

// The pointer is in one window at a time. An open menu takes the pointer
// without it leaving the window: opening and closing a menu over a window is
// no crossing, and where the pointer turns up next tells which window it left.
void handleCrossing(Window& w, const Event& e) {
    ToolkitState& s = state();
    int id = w.id;
    ModifierScope scope(e.modifiers);
    if (e.type == EventType::Leave) {
        if (e.value || menuOpenFrom() || s.pointerWindow != id)
            return;
        s.pointerWindow = 0;
        if (w.cb.entry) {
            makeWindowCurrent(w);
            w.cb.entry(GLUT_LEFT);
        }
        return;
    }
    if (s.pointerWindow == id)
        return;
    int from = s.pointerWindow;
    s.pointerWindow = id;
    if (Window* old = findWindow(from); old && !old->destroying && old->cb.entry) {
        makeWindowCurrent(*old);
        old->cb.entry(GLUT_LEFT);
    }
    Window* now = findWindow(id);
    if (now && !now->destroying && now->cb.entry && s.initialised) {
        makeWindowCurrent(*now);
        now->cb.entry(GLUT_ENTERED);
    }
}

// A menu closed over none of our windows: the pointer has left the one it
// was in (closed over another one, that window's entry says so).
void pointerAfterMenu() {
    ToolkitState& s = state();
    Window* was = findWindow(s.pointerWindow);
    if (!was || backend().windowUnderPointer() != 0)
        return;
    s.pointerWindow = 0;
    if (!was->destroying && was->cb.entry) {
        ModifierScope scope(s.lastModifiers);
        makeWindowCurrent(*was);
        was->cb.entry(GLUT_LEFT);
    }
}

void dispatchOne(const Event& e) {
    ToolkitState& s = state();
    if (e.type == EventType::MenuChosen || e.type == EventType::MenuClosed) {
        menuHandleEvent(e);
        if (e.type == EventType::MenuClosed && s.initialised)
            pointerAfterMenu();
        return;
    }
    Window* w = findWindow(e.window);
    if (!w || w->destroying || (e.serial && e.serial != w->serial))
        return;  // meant for a window that is gone, whatever now holds its id
    switch (e.type) {
    case EventType::Expose:
        w->needRedisplay = true;
        break;
    case EventType::Configure:
        handleConfigure(*w, e);
        break;
    case EventType::Map:
        windowMapped(*w, true);
        break;
    case EventType::Unmap:
        windowMapped(*w, false);
        break;
    case EventType::Iconic:
        windowIconic(*w, e.a != 0);
        break;
    case EventType::Visibility:
        windowVisibilityReport(*w, e.a);
        break;
    case EventType::FrameExtents:
        // A window manager letting go of a hidden window clears its frame;
        // the frame it gets when shown again comes before the map.
        if (w->mapped)
            reportPosition(*w);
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
    case EventType::Leave:
        handleCrossing(*w, e);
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

// The close callback may destroy the window itself, and make others.
void closeRequested(int id) {
    ToolkitState& s = state();
    Window* w = findWindow(id);
    if (!w)
        return;
    const uint64_t serial = w->serial;
    if (w->cb.close) {
        makeWindowCurrent(*w);
        w->cb.close();
        if (!s.initialised)
            return;
    }
    auto destroyClosed = [&] {
        if (Window* still = findWindow(id); still && still->serial == serial)
            destroyWindow(id);
    };
    switch (s.actionOnWindowClose) {
    case GLUT_ACTION_GLUTMAINLOOP_RETURNS:
        destroyClosed();
        s.leaveLoop = true;
        break;
    case GLUT_ACTION_CONTINUE_EXECUTION:
        destroyClosed();
        break;
    default:
        std::exit(0);  // the exit path does what must outlive the process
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

// Ids freed while a batch is delivered stay out of use until it is done:
// the rest of the batch may still name them (the backend drops what the
// server sends later for a window it no longer has).
void dispatchEvents(const std::vector<Event>& events) {
    ToolkitState& s = state();
    ++s.eventBatchDepth;
    for (const Event& e : events) {
        dispatchOne(e);
        if (!s.initialised)
            return;  // glutExit: the state, this count with it, starts afresh
    }
    if (--s.eventBatchDepth == 0)
        s.retiredIds.clear();
}

}  // namespace qw
