/*
 * Creates, destroys and redraws the toolkit's windows, which live in the shared state's map under
 * small ids, with each subwindow also listed in its parent's children. Creation has the backend
 * make the native window and its context, then registers the window with a reshape pending.
 * processWindowWork() later runs that reshape before any display. Callbacks may destroy windows or
 * end the toolkit, so the code after one finds the window again by id and checks s.initialised.
 */
#include "windows.h"

#include <algorithm>
#include <vector>

#include <quillwin/quillwin.h>

#include "accum_emulation.h"
#include "backend.h"
#include "dispatch.h"
#include "index_emulation.h"
#include "menu.h"
#include "mode_restore.h"
#include "poll_sources.h"
#include "report.h"
#include "window_status.h"

namespace qw {

namespace {

// -gldebug: the errors a display callback left behind, one warning each.
void reportGlErrorsAfterDisplay(int id) {
    // Each glGetError() call returns and clears one error, hence the loop until none is left.
    for (int i = 0; i < 32; ++i) {  // a lost context can report errors forever
        GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            return;
        warning("GL error 0x%x (%s) after the display callback of window %d", error,
                reinterpret_cast<const char*>(gluErrorString(error)), id);
    }
}

// Small ids, as programs expect, but none whose last holder may still be
// named by events being delivered.
int lowestFreeId() {
    const ToolkitState& s = state();
    int id = 1;
    while (findWindow(id) || s.retiredIds.count(id))
        ++id;
    return id;
}

}  // namespace

namespace {

int createWindowWith(const std::string& title, int parent, int x, int y, int width, int height, bool gameMode);

}  // namespace

int createWindow(const std::string& title, int parent, int x, int y, int width, int height) {
    return createWindowWith(title, parent, x, y, width, height, false);
}

int createGameModeWindow(int x, int y, int width, int height) {
    return createWindowWith("", 0, x, y, width, height, true);
}

namespace {

// Returns the new id, or 0 on failure. x and y count only for subwindows and game mode; an
// ordinary top-level window takes its position from s.init.
int createWindowWith(const std::string& title, int parent, int x, int y, int width, int height, bool gameMode) {
    ToolkitState& s = state();
    Window* parentWindow = parent ? findWindow(parent) : nullptr;
    if (parent && !parentWindow) {
        warning("glutCreateSubWindow: no window with id %d", parent);
        return 0;
    }
    auto w = std::make_unique<Window>();
    // Serials only count up, so they tell apart two windows that held the same id one after the
    // other.
    static uint64_t lastSerial = 0;
    w->id = lowestFreeId();
    w->serial = ++lastSerial;
    w->parent = parent;
    w->title = title;
    w->iconTitle = title;
    w->cursor = GLUT_CURSOR_INHERIT;

    WindowRequest request;
    request.id = w->id;
    request.serial = w->serial;
    request.parent = parentWindow ? parentWindow->native : nullptr;
    request.title = title;
    request.format = emulatedFormat(s.init.format);
    request.context = s.init.context;
    if (parentWindow) {
        request.x = x;
        request.y = y;
        request.positioned = true;
    } else {
        request.x = s.init.x;
        request.y = s.init.y;
        // An initial position of (-5, 10) counts as unpositioned unless negative positions are
        // allowed.
        request.positioned = s.init.positionSet && (s.allowNegativePosition || (s.init.x >= 0 && s.init.y >= 0));
        request.iconic = s.init.iconic;
    }
    request.width = std::max(1, width);
    request.height = std::max(1, height);
    // Overrides what the top-level branch took from s.init: game mode needs its exact place and
    // must not start iconic.
    if (gameMode) {
        request.x = x;
        request.y = y;
        request.positioned = true;
        request.fullScreenOverride = true;
        request.iconic = false;
    }

    std::string error;
    NativeWindow* native = backend().createWindow(request, error);
    if (!native) {
        fatal("cannot create window '%s': %s", title.c_str(), error.c_str());
        return 0;
    }
    w->native = native;
    if (s.init.format.mode & GLUT_INDEX) {
        // The new context is current: set the emulation up in it.
        w->indexEmulation = IndexEmulation::create(error);
        if (!w->indexEmulation) {
            backend().destroyWindow(native);
            fatal("cannot create window '%s': %s", title.c_str(), error.c_str());
            return 0;
        }
    }
    // Emulation steps in only when the program asked for an accumulation buffer and the
    // framebuffer obtained has no red accumulation bits.
    if (accumEmulationOffered() && ((s.init.format.mode & GLUT_ACCUM) || s.init.format.minAccumBits > 0) &&
        backend().framebufferInfo(native).accumRed == 0)
        w->accumEmulation = std::make_shared<AccumEmulation>([](const char* name) { return backend().procAddress(name); });
    w->singleBuffered = !(request.format.mode & GLUT_DOUBLE);
    w->width = request.width;
    w->height = request.height;
    w->x = request.x;
    w->y = request.y;
    // A subwindow is where it was asked to be; a top-level window's place is
    // the window manager's to choose, and its first one is news.
    w->positionKnown = parentWindow != nullptr;
    w->reportedX = request.x;
    w->reportedY = request.y;
    // Makes the first work pass call reshape, so the program learns its size before it first
    // draws.
    w->needReshape = true;
    w->showWanted = !request.iconic;
    // Copied out because w is empty after the move. Registration waits until here so that the
    // failure returns above leave no entry in s.windows.
    int id = w->id;
    s.windows[id] = std::move(w);
    if (parentWindow)
        parentWindow->children.push_back(id);
    // createWindow left the new context current.
    s.currentWindow = id;
    markContextCurrent(id);
    return id;
}

void (*g_teardownHook)(Window&) = nullptr;

}  // namespace

void setWindowTeardownHook(void (*hook)(Window& window)) { g_teardownHook = hook; }

void destroyWindow(int id) {
    ToolkitState& s = state();
    Window* w = findWindow(id);
    if (!w || w->destroying)
        return;
    // Set before anything else, so a nested call for the same window returns at once.
    w->destroying = true;
    // A copy, because each child removes itself from w->children as it goes.
    std::vector<int> children = w->children;
    for (int child : children)
        destroyWindow(child);
    menuWindowDestroyed(id);
    if (Window* parent = findWindow(w->parent)) {
        auto& c = parent->children;
        c.erase(std::remove(c.begin(), c.end(), id), c.end());
    }
    // The hook runs after the children are gone, while this window and its native window still
    // exist.
    if (g_teardownHook)
        g_teardownHook(*w);
    // The context is released before its native window is destroyed, and the record of the current
    // context is cleared with it.
    if (contextWindow() == id) {
        backend().makeCurrent(nullptr);
        markContextCurrent(0);
    }
    backend().destroyWindow(w->native);
    if (s.currentWindow == id)
        s.currentWindow = 0;
    if (s.focusWindow == id)
        s.focusWindow = 0;
    if (s.pointerWindow == id)
        s.pointerWindow = 0;
    if (s.gameModeWindow == id) {
        s.gameModeWindow = 0;
        restoreDesktopMode();  // however the game window goes, game mode ends
    }
    // This frees the Window, so w must not be used from here on.
    s.windows.erase(id);
    // During event delivery the id stays reserved: with 1 and 2 open and 3 just destroyed, a new
    // window gets 4.
    if (s.eventBatchDepth > 0)
        s.retiredIds.insert(id);
}

void destroyAllWindows() {
    // Collected first, since destroying erases from the map being walked. Subwindows go with their
    // parents.
    std::vector<int> topLevel;
    for (auto& [id, w] : state().windows)
        if (w->parent == 0)
            topLevel.push_back(id);
    for (int id : topLevel)
        destroyWindow(id);
}

int windowCount() { return int(state().windows.size()); }

namespace {
// A hidden or unready window keeps needRedisplay set, so its redraw is postponed, not lost.
bool redisplayDue(const Window& w) { return w.needRedisplay && windowViewable(w) && backend().readyToDraw(w.native); }
}  // namespace

bool anyWindowWork() {
    for (auto& [id, w] : state().windows)
        if (w->needReshape || redisplayDue(*w))
            return true;
    return false;
}

void processWindowWork(bool (*stop)()) {
    ToolkitState& s = state();
    // Ids are gathered before any callback runs, so windows created by callbacks wait for the next
    // pass.
    std::vector<int> ids;
    for (auto& [id, w] : s.windows)
        if (w->needReshape || redisplayDue(*w))
            ids.push_back(id);
    for (int id : ids) {
        if (stop && stop())
            return;
        Window* w = findWindow(id);  // an earlier callback may have destroyed it
        if (!w || w->destroying)
            continue;
        if (w->needReshape) {
            w->needReshape = false;
            makeWindowCurrent(*w);
            if (w->cb.reshape)
                w->cb.reshape(w->width, w->height);
            else
                glViewport(0, 0, w->width, w->height);
            // Returning ends the whole pass. Windows not yet reached keep their flags, so a later
            // pass picks them up.
            w = findWindow(id);
            if (!w || !s.initialised || (stop && stop()))
                return;
        }
        // Tested afresh, so a redraw that became due during reshape is done in this same pass.
        if (redisplayDue(*w)) {
            // Cleared before the callback, so a request made while drawing stands for the next
            // pass.
            w->needRedisplay = false;
            makeWindowCurrent(*w);
            if (!w->displayedOnce) {
                w->displayedOnce = true;
                // Work may wait for the windows' first pictures (a -vdev
                // file's lines): one more pass lets it see this one.
                wakeLoop();
            }
            if (w->cb.display)
                w->cb.display();
            else
                fatal("window %d needs redrawing but has no display callback", id);
            if (!s.initialised)
                return;
            // The renderer may hold a single-buffered picture until a flush,
            // and classic programs count on it showing without one.
            if (Window* shown = findWindow(id); shown && shown->singleBuffered && !shown->destroying) {
                // The display callback may have left another window current, and glFlush() acts on
                // the current context.
                makeWindowCurrent(*shown);
                glFlush();
                backend().displayDone(shown->native);
            }
            if (s.init.context.debugChecks)
                reportGlErrorsAfterDisplay(id);
        }
    }
}

}  // namespace qw
