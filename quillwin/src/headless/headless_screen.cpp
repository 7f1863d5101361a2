// The virtual screen: what is viewable where, the events that say so, and
// the composited picture written as PNG.
#include <algorithm>

#include "headless_backend.h"
#include "core/png_write.h"
#include "core/quote.h"
#include "quillwin/quillwin.h"

namespace qw::headless {

// Fields beyond type, id and serial keep Event's defaults. A caller that needs more fills them in
// through queue_.back() straight afterwards, before anything else is queued.
void HeadlessBackend::queue(EventType type, const HeadlessWindow& w) {
    Event e;
    e.type = type;
    e.window = w.id;
    e.serial = w.serial;
    queue_.push_back(e);
}

void HeadlessBackend::queueConfigure(const HeadlessWindow& w) {
    queue(EventType::Configure, w);
    Event& e = queue_.back();
    e.x = w.x;
    e.y = w.y;
    e.width = w.width;
    e.height = w.height;
}

// Every showing queues a Configure, even for a window already shown, while Map and Unmap are
// queued only when the state really changes. A window shown inside a hidden parent gets just
// Configure and Map; its Visibility and Expose come from the walk below, once showing an ancestor
// makes it viewable.
void HeadlessBackend::queueShown(HeadlessWindow& w, bool shown) {
    const bool was = w.shown;
    w.shown = shown;
    if (!shown) {
        if (was) queue(EventType::Unmap, w);
        return;
    }
    queueConfigure(w);
    if (!was) queue(EventType::Map, w);
    if (!viewable(w)) return;
    // Everything shown inside becomes viewable with it.
    std::vector<HeadlessWindow*> todo{&w};
    // Depth first with an explicit stack: a parent's events are queued before those of its
    // children, and a hidden child keeps its whole subtree out.
    while (!todo.empty()) {
        HeadlessWindow* v = todo.back();
        todo.pop_back();
        queue(EventType::Visibility, *v);
        queue_.back().a = GLUT_FULLY_RETAINED;
        queue(EventType::Expose, *v);
        for (HeadlessWindow* c : v->children)
            if (c->shown) todo.push_back(c);
    }
}

// A window's own flag is not enough: one hidden or iconic ancestor hides everything inside it.
bool HeadlessBackend::viewable(const HeadlessWindow& w) const {
    for (const HeadlessWindow* v = &w; v; v = v->parent)
        if (!v->shown || v->iconic) return false;
    return true;
}

// Each window's x and y are relative to its parent, so the sum up to the top level is the screen
// position: a child at 10 in a window at 100 starts at 110.
void HeadlessBackend::screenOrigin(const HeadlessWindow& w, int& x, int& y) const {
    x = y = 0;
    for (const HeadlessWindow* v = &w; v; v = v->parent) {
        x += v->x;
        y += v->y;
    }
}

// Returns the deepest shown window holding the point, or null when no top-level window does. With
// a top-level window at (100, 50) and its child at (10, 20), the point (115, 75) is (15, 25) in
// the first and (5, 5) in the second, so the child is found if it is large enough.
HeadlessWindow* HeadlessBackend::windowAt(int x, int y) const {
    // Topmost first, then into the children, each clipped by its parent.
    const std::vector<HeadlessWindow*>* level = &topLevels_;
    HeadlessWindow* found = nullptr;
    int ox = 0, oy = 0;
    for (;;) {
        HeadlessWindow* hit = nullptr;
        for (auto it = level->rbegin(); it != level->rend(); ++it) {
            HeadlessWindow* w = *it;
            if (!w->shown || w->iconic) continue;
            const int lx = x - ox - w->x, ly = y - oy - w->y;
            if (lx >= 0 && ly >= 0 && lx < w->width && ly < w->height) {
                hit = w;
                break;
            }
        }
        if (!hit) return found;
        found = hit;
        ox += hit->x;
        oy += hit->y;
        level = &hit->children;
    }
}

bool HeadlessBackend::windowOrigin(NativeWindow* window, int& x, int& y) const {
    if (!window) return false;
    screenOrigin(*asHeadless(window), x, y);
    return true;
}

void HeadlessBackend::pointerState(int& x, int& y, unsigned& buttons) const {
    x = pointerX_;
    y = pointerY_;
    buttons = unsigned(buttonsHeld_);
}

void HeadlessBackend::removePopup(HeadlessPopup& popup) { std::erase(popups_, &popup); }

// The order of popups_ decides which pop-up covers which in composite(). Removing the entry before
// adding it again keeps the list from holding it twice.
void HeadlessBackend::raisePopup(HeadlessPopup& popup) {
    removePopup(popup);
    addPopup(popup);
}

int HeadlessBackend::windowUnderPointer() {
    HeadlessWindow* w = windowAt(pointerX_, pointerY_);
    return w ? w->id : 0;
}

namespace {

// x1 and y1 are exclusive. It is passed by value, so each child narrows its own copy and its
// siblings still start from the parent's area.
struct Clip {
    int x0, y0, x1, y1;
};

// Paints w and its children into the screen (RGB rows top-down), within clip.
void paint(const HeadlessWindow& w, int ox, int oy, Clip clip, std::vector<uint8_t>& rgb, int sw) {
    const int left = ox + w.x, top = oy + w.y;
    clip = {std::max(clip.x0, left), std::max(clip.y0, top), std::min(clip.x1, left + w.width),
            std::min(clip.y1, top + w.height)};
    // Children are clipped to this area too, so with nothing left here none of them can show. The
    // return also keeps an empty clip from reaching the row address below.
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    for (int y = clip.y0; y < clip.y1; ++y) {
        uint8_t* row = &rgb[(size_t(y) * size_t(sw) + size_t(clip.x0)) * 3];
        // The picture hangs from the window's top edge. With pictureH 100 the top line reads row
        // 99, and in a window grown to 120 the line at offset 100 gives -1, which is painted
        // black.
        const int py = w.pictureH - 1 - (y - top);  // the picture's rows are bottom-up
        for (int x = clip.x0; x < clip.x1; ++x, row += 3) {
            const int px = x - left;
            if (py < 0 || px >= w.pictureW || w.picture.empty()) {
                row[0] = row[1] = row[2] = 0;  // not drawn yet, or not at this size yet
                continue;
            }
            const uint8_t* p = &w.picture[(size_t(py) * size_t(w.pictureW) + size_t(px)) * 4];
            row[0] = p[0];
            row[1] = p[1];
            row[2] = p[2];
        }
    }
    // Children go over their parent and later siblings over earlier ones, the same stacking that
    // windowAt() searches from the back.
    for (const HeadlessWindow* c : w.children)
        if (c->shown) paint(*c, left, top, clip, rgb, sw);
}

// Paints a pop-up (its picture top-down) into the screen.
void paint(const HeadlessPopup& p, std::vector<uint8_t>& rgb, int sw, int sh) {
    const int x0 = std::max(0, p.x), y0 = std::max(0, p.y);
    const int x1 = std::min(sw, p.x + p.width), y1 = std::min(sh, p.y + p.height);
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = &rgb[(size_t(y) * size_t(sw) + size_t(x0)) * 3];
        const int py = y - p.y;
        for (int x = x0; x < x1; ++x, row += 3) {
            const int px = x - p.x;
            if (px >= p.pictureW || py >= p.pictureH) {
                row[0] = row[1] = row[2] = 0;
                continue;
            }
            const uint8_t* c = &p.picture[(size_t(py) * size_t(p.pictureW) + size_t(px)) * 4];
            row[0] = c[0];
            row[1] = c[1];
            row[2] = c[2];
        }
    }
}

}  // namespace

// Pop-ups are painted after all the top-level windows, so they cover them whatever the window
// order.
std::vector<uint8_t> HeadlessBackend::composite() const {
    std::vector<uint8_t> rgb(size_t(screenW_) * size_t(screenH_) * 3, 0);  // a black desktop
    for (const HeadlessWindow* w : topLevels_)
        if (w->shown && !w->iconic) paint(*w, 0, 0, Clip{0, 0, screenW_, screenH_}, rgb, screenW_);
    for (const HeadlessPopup* p : popups_)
        if (p->shown) paint(*p, rgb, screenW_, screenH_);
    return rgb;
}

// The bounds start inside out, so with no window shown the test below fails and the outputs stay
// untouched. On an 800 by 600 screen, a single 200 by 100 window at (-20, 30) gives x 0, y 30,
// width 180, height 100. Pop-ups do not count towards the rectangle.
bool HeadlessBackend::windowsBounds(int& x, int& y, int& width, int& height) const {
    int x0 = screenW_, y0 = screenH_, x1 = 0, y1 = 0;
    for (const HeadlessWindow* w : topLevels_) {
        if (!w->shown || w->iconic) continue;
        x0 = std::min(x0, std::max(w->x, 0));
        y0 = std::min(y0, std::max(w->y, 0));
        x1 = std::max(x1, std::min(w->x + w->width, screenW_));
        y1 = std::max(y1, std::min(w->y + w->height, screenH_));
    }
    if (x0 >= x1 || y0 >= y1) return false;
    x = x0, y = y0, width = x1 - x0, height = y1 - y0;
    return true;
}

bool HeadlessBackend::saveScreenshot(const std::string& path, std::string& error) {
    // The screen as the input so far leaves it (an open menu included).
    routeInput();
    if (current_) glFinish();
    std::vector<uint8_t> rgb = composite();
    // The whole screen, or the smallest rectangle holding the windows shown
    // (the whole screen again when none is).
    int x = 0, y = 0, width = screenW_, height = screenH_;
    if (cropToWindows_ && !windowsBounds(x, y, width, height)) x = y = 0, width = screenW_, height = screenH_;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    uint8_t* out = rgba.data();
    for (int row = y; row < y + height; ++row) {
        const uint8_t* in = &rgb[(size_t(row) * size_t(screenW_) + size_t(x)) * 3];
        for (int col = 0; col < width; ++col, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    }
    if (!writePng(path, width, height, rgba, error)) {
        // The reason already in error is read before the assignment replaces it, so it ends the
        // new message.
        error = "cannot write the screenshot '" + quoteText(path, 200) + "': " + error;
        return false;
    }
    return true;
}

}  // namespace qw::headless
