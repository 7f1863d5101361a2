// wl_touch's events turned into the core's numbered touch events, as the
// X11 backend numbers XInput touches: down takes the smallest free contact
// number, motion and up go to the window the touch began in, in that
// window's coordinates. Events are held until the frame that closes them;
// within one frame only a touch's last motion counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/event.h"
#include "core/touch_contacts.h"

namespace qw::wayland {

// The window of the toolkit's registry that takes a touch on window at
// (x, y): window itself when it has multi-touch callbacks, else its nearest
// ancestor that has, with x and y moved into it. 0 when none does.
int touchOwnerOf(int window, int& x, int& y);

class TouchFrames {
public:
    using EventSink = std::function<void(const Event&)>;
    // The window a touch on window at (x, y) belongs to, with the position
    // moved into it (a window without multi-touch callbacks passes its
    // touches to its nearest ancestor that has them). 0: nobody takes it.
    using Retarget = std::function<int(int window, int& x, int& y)>;

    // A frame never closed still sends its events once this many wait.
    static constexpr size_t MAX_PENDING = 256;

    // Without a retarget, touchOwnerOf decides.
    explicit TouchFrames(EventSink sink, Retarget retarget = touchOwnerOf);

    // window 0: a surface that is not ours. x and y are wl_fixed_t values
    // (24.8 fixed point), surface-local.
    void down(int window, int32_t id, int32_t x, int32_t y);
    void motion(int32_t id, int32_t x, int32_t y);
    void up(int32_t id);
    void frame();
    // The compositor took the touches over: each live touch ends where it
    // last was.
    void cancel();
    void windowGone(int window);
    size_t liveContacts() const { return numbers_.size(); }

private:
    struct Live {
        uint64_t key;
        int x = 0, y = 0;  // last position, in the contact's window
        int dx = 0, dy = 0;  // surface position to window position
    };
    Live* live(uint64_t key);
    void queue(EventType type, const Contact& contact, int x, int y);

    EventSink sink_;
    Retarget retarget_;
    ContactNumbers numbers_;
    std::vector<Live> live_;
    std::vector<Event> pending_;
};

}  // namespace qw::wayland
