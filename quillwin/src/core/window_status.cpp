#include "window_status.h"

#include <vector>

#include <quillwin/quillwin.h>

#include "dispatch.h"

namespace qw {

namespace {

bool seen(int status) { return status != GLUT_HIDDEN && status != GLUT_FULLY_COVERED; }

// Calls the window-status callback, and the visibility callback when the
// window turns from seen to unseen or back (or reports for the first time).
void deliverStatus(int id, int status) {
    Window* w = findWindow(id);
    if (!w || w->destroying || status == w->visibilityState)
        return;
    int previous = w->visibilityState;
    w->visibilityState = status;
    if (w->cb.windowStatus) {
        makeWindowCurrent(*w);
        w->cb.windowStatus(status);
        w = findWindow(id);  // the callback may have destroyed it
        if (!w || w->destroying || !state().initialised)
            return;
    }
    if (w->cb.visibility && (previous == -1 || seen(previous) != seen(status))) {
        makeWindowCurrent(*w);
        w->cb.visibility(seen(status) ? GLUT_VISIBLE : GLUT_NOT_VISIBLE);
    }
}

// Every window at and below `id` that can no longer be seen hears so, the
// outermost first. Ids are collected first: a callback may destroy windows.
void hideTree(int id) {
    std::vector<int> ids{id};
    for (size_t i = 0; i < ids.size(); ++i)
        if (Window* w = findWindow(ids[i]))
            ids.insert(ids.end(), w->children.begin(), w->children.end());
    for (int each : ids) {
        Window* w = findWindow(each);
        if (w && !windowViewable(*w))
            deliverStatus(each, GLUT_HIDDEN);
        if (!state().initialised)
            return;
    }
}

// A tree that can be seen again gets its redraws; the server sends each
// window that became viewable a visibility report of its own.
void showTree(Window& w) {
    if (!windowViewable(w))
        return;
    w.needRedisplay = true;
    for (int child : w.children)
        if (Window* c = findWindow(child))
            showTree(*c);
}

}  // namespace

bool windowViewable(const Window& w) {
    const Window* at = &w;
    while (at) {
        if (!at->mapped || at->iconic || at->destroying)
            return false;
        at = at->parent ? findWindow(at->parent) : nullptr;
    }
    return true;
}

bool windowAwaitingFirstPicture(const Window& w) {
    if (w.displayedOnce)
        return false;
    for (const Window* at = &w; at; at = at->parent ? findWindow(at->parent) : nullptr)
        if (!at->showWanted || at->destroying)
            return false;
    return true;
}

void windowMapped(Window& w, bool mapped) {
    w.mapped = mapped;
    if (mapped) {
        // Mapped again: whatever the window manager's marks say, it shows.
        w.iconic = false;
        w.shownOnce = true;
        showTree(w);
    } else {
        hideTree(w.id);
    }
}

void windowIconic(Window& w, bool iconic) {
    if (w.parent || w.iconic == iconic)
        return;
    w.iconic = iconic;
    if (iconic)
        hideTree(w.id);
    else
        showTree(w);
}

void windowVisibilityReport(Window& w, int status) {
    if (windowViewable(w))
        deliverStatus(w.id, status);
}

}  // namespace qw
