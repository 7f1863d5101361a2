/*
 * Turns touch calls into events that wait in pending_ until frame hands them to the sink. A touch
 * going down is given its owning window, a contact number and a fixed offset from surface to
 * window. Later motion and up calls find these by the touch's id, in numbers_ and live_, and do
 * nothing when either lacks it.
 */
#include "touch_frames.h"

#include <algorithm>

#include "core/state.h"
#include "core/touch_dispatch.h"

namespace qw::wayland {

namespace {

// wl_fixed_t to whole pixels, rounding down as the X11 backend does.
int pixel(int32_t fixed) { return fixed >> 8; }

// Touch ids are the compositor's; they may be reused once a touch is up.
uint64_t keyOf(int32_t id) { return uint32_t(id); }

}  // namespace

// x and y move one parent at a time, so they may have changed even when the result is 0.
int touchOwnerOf(int window, int& x, int& y) {
    auto& windows = state().windows;
    // A parent chain longer than the registry is no chain.
    for (size_t steps = 0; window && steps <= windows.size(); ++steps) {
        auto it = windows.find(window);
        if (it == windows.end() || it->second->destroying)
            return 0;
        const Window& w = *it->second;
        if (wantsTouch(w))
            return w.id;
        if (!w.parent)
            return 0;
        x += w.x;
        y += w.y;
        window = w.parent;
    }
    return 0;
}

TouchFrames::TouchFrames(EventSink sink, Retarget retarget) : sink_(std::move(sink)), retarget_(std::move(retarget)) {}

TouchFrames::Live* TouchFrames::live(uint64_t key) {
    auto it = std::find_if(live_.begin(), live_.end(), [key](const Live& l) { return l.key == key; });
    return it == live_.end() ? nullptr : &*it;
}

void TouchFrames::queue(EventType type, const Contact& contact, int x, int y) {
    Event e;
    e.type = type;
    e.window = contact.window;
    e.id = contact.number;
    e.x = x;
    e.y = y;
    // Only the last motion of a touch in a frame counts.
    if (e.type == EventType::TouchMove) {
        for (Event& p : pending_)
            if (p.type == EventType::TouchMove && p.id == e.id && p.window == e.window) {
                p = e;
                return;
            }
    }
    pending_.push_back(e);
    if (pending_.size() >= MAX_PENDING)
        frame();
}

void TouchFrames::down(int window, int32_t id, int32_t x, int32_t y) {
    const uint64_t key = keyOf(id);
    if (!window)
        return;
    int wx = pixel(x), wy = pixel(y);
    const int owner = retarget_ ? retarget_(window, wx, wy) : window;
    if (!owner)
        return;
    const Contact* c = numbers_.begin(key, owner);
    if (!c)
        return;  // more contacts than any screen has
    // The retarget may have moved wx and wy into an ancestor, and the difference is kept for later
    // motion: pixel 10 in a child at x 30 becomes 40, so dx is 30 and a motion to 15 gives 45.
    live_.push_back(Live{key, wx, wy, wx - pixel(x), wy - pixel(y)});
    queue(EventType::TouchDown, *c, wx, wy);
}

void TouchFrames::motion(int32_t id, int32_t x, int32_t y) {
    const uint64_t key = keyOf(id);
    const Contact* c = numbers_.find(key);
    Live* l = live(key);
    if (!c || !l)
        return;
    l->x = pixel(x) + l->dx;
    l->y = pixel(y) + l->dy;
    queue(EventType::TouchMove, *c, l->x, l->y);
}

void TouchFrames::up(int32_t id) {
    const uint64_t key = keyOf(id);
    Live* l = live(key);
    std::optional<Contact> c = numbers_.end(key);
    if (!c || !l)
        return;
    // Copied out first, because the erase below leaves l dangling.
    const int lastX = l->x, lastY = l->y;
    std::erase_if(live_, [key](const Live& x) { return x.key == key; });
    queue(EventType::TouchUp, *c, lastX, lastY);
}

void TouchFrames::frame() {
    std::vector<Event> events;
    // Emptying pending_ before the sink runs means events queued during a sink call wait for a
    // later frame and cannot disturb this loop.
    events.swap(pending_);
    for (const Event& e : events)
        sink_(e);
}

void TouchFrames::cancel() {
    // A copy, since up erases from live_ while the loop runs.
    std::vector<Live> ending = live_;
    for (const Live& l : ending)
        up(int32_t(uint32_t(l.key)));
    frame();
}

void TouchFrames::windowGone(int window) {
    // This must come first: live_ is then cut down to the touches that still have a number, and
    // later motion or up calls for the others are ignored.
    numbers_.forgetWindow(window);
    std::erase_if(live_, [this](const Live& l) { return !numbers_.find(l.key); });
    std::erase_if(pending_, [window](const Event& e) { return e.window == window; });
}

}  // namespace qw::wayland
