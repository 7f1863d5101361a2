/*
 * Hands the latest joystick reading to the windows that want it, each at its own interval. The
 * device layer stores the reading here and marks newly pressed buttons in each window with a
 * callback; pollJoysticks then delivers to the windows whose time has come, and
 * msUntilJoystickPoll tells the loop how long it may sleep. Callbacks can destroy windows or shut
 * the toolkit down, so windows are looked up again by id around them.
 */
#include "joystick_poll.h"

#include <algorithm>
#include <vector>

#include "dispatch.h"
#include "state.h"

namespace qw {

namespace {

bool g_present = false;
JoystickReading g_reading;

bool polled(const Window& w) { return !w.destroying && w.cb.joystick && w.cb.joystickPollMs > 0; }

void deliver(Window& w) {
    JoystickReading r = g_reading;
    unsigned buttons = r.buttons | w.cb.joystickLatched;
    // Cleared before the callback runs, so a press is added to one reading per window and a press
    // reported during the callback is kept for the next.
    w.cb.joystickLatched = 0;
    ToolkitState& s = state();
    int previous = s.currentWindow;
    makeWindowCurrent(w);
    auto cb = w.cb.joystick;  // the callback may re-register itself or destroy its window
    cb(buttons, r.x, r.y, r.z);
    if (Window* back = findWindow(previous))
        makeWindowCurrent(*back);
}

}  // namespace

void setJoystickPresent(bool present) {
    // A repeated report must not wipe the current reading or the presses still waiting.
    if (present == g_present)
        return;
    g_present = present;
    g_reading = JoystickReading{};
    for (auto& [id, w] : state().windows)
        w->cb.joystickLatched = 0;
}

void reportJoystick(const JoystickReading& now, unsigned pressed) {
    g_reading = now;
    if (pressed)
        for (auto& [id, w] : state().windows)
            if (w->cb.joystick)
                w->cb.joystickLatched |= pressed;
}

bool joystickPresent() { return g_present; }

void pollJoysticks() {
    if (!g_present)
        return;
    int64_t now = elapsedMs();
    // Ids are gathered first because a callback may add or remove windows, which would upset a
    // walk over the map.
    std::vector<int> due;
    for (auto& [id, w] : state().windows)
        if (polled(*w) && w->cb.joystickNextPoll <= now)
            due.push_back(id);
    for (int id : due) {
        Window* w = findWindow(id);  // an earlier callback may have destroyed it
        if (!w || !polled(*w))
            continue;
        // Keep to the interval's grid; after a stall, start afresh rather than
        // catching up with a burst.
        w->cb.joystickNextPoll += w->cb.joystickPollMs;
        // With interval 20 and a poll due at 100, running at 105 sets 120; running at 150 sets
        // 170.
        if (w->cb.joystickNextPoll <= now)
            w->cb.joystickNextPoll = now + w->cb.joystickPollMs;
        deliver(*w);
        if (!state().initialised || !g_present)
            return;
    }
}

int64_t msUntilJoystickPoll() {
    if (!g_present)
        return -1;
    int64_t budget = -1;
    int64_t now = elapsedMs();
    for (auto& [id, w] : state().windows)
        if (polled(*w)) {
            // An overdue poll counts as 0, since a negative budget means that no window is polled.
            int64_t until = std::max<int64_t>(0, w->cb.joystickNextPoll - now);
            budget = budget < 0 ? until : std::min(budget, until);
        }
    return budget;
}

void forceJoystickReading(Window& w) {
    if (g_present && w.cb.joystick && !w.destroying)
        deliver(w);
}

// Presses marked in windows stay, but the next setJoystickPresent(true) clears them.
void resetJoystickPolling() {
    g_present = false;
    g_reading = JoystickReading{};
}

}  // namespace qw
