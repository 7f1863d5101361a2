// Delivering events to callbacks.
#pragma once

#include <vector>

#include "event.h"
#include "state.h"

namespace qw {

// Makes w the current window with its context current, as callbacks expect.
void makeWindowCurrent(Window& w);
// Which window's context is current on this thread (0: none), so switching
// to the window already current costs nothing.
int contextWindow();
void markContextCurrent(int windowId);

// Sends the events a backend produced to the callbacks they concern.
void dispatchEvents(const std::vector<Event>& events);

// Runs fn(window) for the window that should receive a device event with the
// callback chosen by has(window): the window with the keyboard focus when it
// has that callback, else the first window (lowest id) that has it. Makes
// that window current for the call and restores the previous current window.
template <class Has, class Call>
void deliverToFocusOrFirst(Has has, Call call);

// Toolkit-wide modifier state during an input callback (glutGetModifiers).
struct ModifierScope {
    explicit ModifierScope(int modifiers);
    ~ModifierScope();
};

}  // namespace qw

#include "dispatch_inl.h"
