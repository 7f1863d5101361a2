// Touch input through XInput 2.2. Touch events become TouchDown/Move/Up
// with small contact numbers; on the windows that take touches, pointer
// events come through XInput too, so the ones the server emulates from a
// touch can be told apart and dropped (a finger is not also a click).
//
// Include after the core headers, like x11_backend.h.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "core/event.h"
#include "core/touch_contacts.h"
#include "x11_backend.h"

#include <X11/extensions/XInput2.h>

namespace qw::x11 {

// An XInput touch event reduced to the values that matter.
struct TouchRecord {
    int evtype = 0;        // XI_TouchBegin, XI_TouchUpdate or XI_TouchEnd
    int sourceid = 0;      // the physical device; touch ids are unique per device
    uint32_t touchid = 0;  // the event's detail
    double x = 0, y = 0;   // in the event window
};

// The Event a touch record gives, numbered through `numbers`; nothing for a
// begin that is already known or has no toolkit window (windowId 0), and
// for an update or end of a touch that never began here. Update and end go
// to the window the touch began in.
std::optional<Event> translateTouch(const TouchRecord& record, int windowId, ContactNumbers& numbers);

// An XInput pointer event reduced to what its core form carries.
struct PointerRecord {
    int evtype = 0;           // XI_ButtonPress, XI_ButtonRelease or XI_Motion
    int flags = 0;            // XIPointerEmulated marks events made from a touch
    unsigned button = 0;      // detail of a button event
    unsigned buttonsDown = 0; // bit n: button n held before the event
    unsigned modifiers = 0;   // effective modifier mask
    ::Window root = 0, window = 0, child = 0;
    double rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned long time = 0;
};

// Fills core with the core event a pointer record stands for; false when
// the record was emulated from a touch or is not a pointer event. Wheel
// clicks emulated from smooth scrolling are kept.
bool pointerAsCore(const PointerRecord& record, XEvent& core);

// The records of a touch or pointer XInput device event.
TouchRecord touchRecordOf(const XIDeviceEvent& d);
PointerRecord pointerRecordOf(const XIDeviceEvent& d);

class XInputTouch {
public:
    enum class Result { NotOurs, Consumed, AsCore };

    explicit XInputTouch(X11Backend& backend) : backend_(backend) {}
    // Asks for XInput 2.2; false (and no touch at all) when the server lacks it.
    bool open();
    // Selects (or stops selecting) touch and pointer events on a window.
    void select(::Window window, bool on);
    void windowGone(::Window window, int windowId);
    // A press taken through XInput holds an XInput grab of the pointer that
    // a core grab (a pop-up menu) cannot take over; this lets it go.
    void releasePressGrab();
    // Handles a GenericEvent: touches append to out (Consumed); pointer
    // events become core (AsCore), or are dropped (Consumed).
    Result handle(XEvent& ev, XEvent& core, std::vector<Event>& out);

private:
    X11Backend& backend_;
    int opcode_ = -1;
    int pressDevice_ = -1;  // master pointer holding buttons pressed through XInput
    std::set<::Window> selected_;
    ContactNumbers numbers_;
};

}  // namespace qw::x11
