#include "touch_dispatch.h"

#include <algorithm>
#include <cstdint>

#include <quillwin/quillwin.h>

#include "dispatch.h"
#include "window_status.h"

namespace qw {

namespace {

// Where the client area of w lies on the screen, from the last reported
// positions of w and its ancestors.
void rootOrigin(const Window& w, int64_t& x, int64_t& y) {
    x = w.x;
    y = w.y;
    for (Window* p = findWindow(w.parent); p; p = findWindow(p->parent)) {
        x += p->x;
        y += p->y;
    }
}

// Positions are 64-bit here: the stream's are any 32-bit values.
bool contains(const Window& w, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < w.width && y < w.height; }

// The deepest visible window at (x, y) in w's coordinates, w itself when no
// child covers the point. Later children lie above earlier ones.
Window* deepestAt(Window& w, int64_t x, int64_t y) {
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        Window* child = findWindow(*it);
        if (child && !child->destroying && windowViewable(*child) && contains(*child, x - child->x, y - child->y))
            return deepestAt(*child, x - child->x, y - child->y);
    }
    return &w;
}

}  // namespace

bool wantsTouch(const Window& w) { return w.cb.multiButton || w.cb.multiMotion; }

void updateTouchSelection(Window& w) {
    if (haveBackend() && w.native)
        backend().selectTouch(w.native, wantsTouch(w));
}

void deliverTouch(Window& w, const Event& e) {
    if (e.type == EventType::TouchMove) {
        if (auto cb = w.cb.multiMotion) {
            makeWindowCurrent(w);
            cb(e.id, e.x, e.y);
        }
        return;
    }
    if (auto cb = w.cb.multiButton) {
        makeWindowCurrent(w);
        cb(e.id, e.x, e.y, 0, e.type == EventType::TouchDown ? GLUT_DOWN : GLUT_UP);
    }
}

TouchTarget touchWindowAt(int rootX, int rootY) {
    ToolkitState& s = state();
    // Without asking the server, stacking among top-level windows is not
    // known: the one holding the focus counts as topmost, then id order.
    Window* focusTop = findWindow(s.focusWindow);
    while (focusTop && focusTop->parent)
        focusTop = findWindow(focusTop->parent);
    auto under = [&](Window& top) -> Window* {
        int64_t x = int64_t(rootX) - top.x, y = int64_t(rootY) - top.y;
        if (top.parent || top.destroying || !windowViewable(top) || !contains(top, x, y))
            return nullptr;
        return deepestAt(top, x, y);
    };
    Window* hit = focusTop ? under(*focusTop) : nullptr;
    for (auto it = s.windows.begin(); !hit && it != s.windows.end(); ++it)
        hit = under(*it->second);
    for (Window* w = hit; w; w = findWindow(w->parent))
        if (wantsTouch(*w))
            return TouchTarget{w->id, w->serial};
    return TouchTarget{};
}

bool deliverTouchAtRoot(const TouchTarget& target, EventType type, int id, int rootX, int rootY) {
    Window* w = findWindow(target.window);
    if (!w || w->destroying || w->serial != target.serial)
        return false;
    int64_t x = 0, y = 0;
    rootOrigin(*w, x, y);
    Event e;
    e.type = type;
    e.window = w->id;
    e.id = id;
    // A contact may move far outside its window; clamp rather than wrap.
    e.x = int(std::clamp<int64_t>(int64_t(rootX) - x, INT32_MIN, INT32_MAX));
    e.y = int(std::clamp<int64_t>(int64_t(rootY) - y, INT32_MIN, INT32_MAX));
    int previous = state().currentWindow;
    deliverTouch(*w, e);
    if (Window* back = findWindow(previous))
        makeWindowCurrent(*back);
    return true;
}

}  // namespace qw
