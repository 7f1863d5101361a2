// Toolkit-wide state: settings, the window registry and per-window callbacks.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend.h"
#include "callback.h"

namespace qw {

class IndexEmulation;
class AccumEmulation;

struct WindowCallbacks {
    Callback<> display;
    Callback<> overlayDisplay;
    Callback<int, int> reshape;
    Callback<int, int> position;
    Callback<unsigned char, int, int> keyboard;
    Callback<unsigned char, int, int> keyboardUp;
    Callback<int, int, int> special;
    Callback<int, int, int> specialUp;
    Callback<int, int, int, int> mouse;
    Callback<int, int> motion;
    Callback<int, int> passiveMotion;
    Callback<int, int, int, int> wheel;
    Callback<int> entry;
    Callback<int> visibility;
    Callback<int> windowStatus;
    Callback<> close;
    Callback<int, int, int> spaceballMotion;
    Callback<int, int, int> spaceballRotate;
    Callback<int, int> spaceballButton;
    Callback<int, int> buttonBox;
    Callback<int, int> dials;
    Callback<int, int> tabletMotion;
    Callback<int, int, int, int> tabletButton;
    Callback<unsigned int, int, int, int> joystick;
    int joystickPollMs = 0;
    int64_t joystickNextPoll = 0;
    unsigned joystickLatched = 0;  // buttons pressed since this window's last reading
    Callback<int, int> multiEntry;
    Callback<int, int, int, int, int> multiButton;
    Callback<int, int, int> multiMotion;
    Callback<int, int, int> multiPassive;
};

struct Window {
    int id = 0;
    int parent = 0;              // 0 for a top-level window
    std::vector<int> children;
    NativeWindow* native = nullptr;
    std::string title;
    std::string iconTitle;

    int x = 0, y = 0;            // last known client position (root or parent relative)
    int width = 0, height = 0;   // last known client size
    bool haveSize = false;       // a Configure has been seen since creation

    bool mapped = false;         // the window itself is mapped (its ancestors may not be)
    bool iconic = false;         // top-level: the window manager has iconified it
    bool shownOnce = false;      // has been mapped at least once (first reshape sent)
    bool displayedOnce = false;  // its display callback has run at least once
    bool showWanted = true;      // the program has not hidden or iconified it (nor made it iconic)
    bool positionKnown = false;  // reportedX/Y hold a position the program was told of
    int reportedX = 0, reportedY = 0;  // last position given to the position callback
    bool redrawAfterSwap = false; // resized: draw again after the next swap
    bool needReshape = true;     // reshape before the next display
    bool needRedisplay = false;
    bool gameMode = false;
    int visibilityState = -1;    // last GLUT window status delivered
    int cursor = 0;              // GLUT_CURSOR_*, set at creation
    bool ignoreKeyRepeat = false; // glutIgnoreKeyRepeat, per window
    int menuForButton[3] = {0, 0, 0};
    int menuOwnedButtons = 0;    // buttons whose press opened a menu; their release is not the window's
    void* userData = nullptr;
    bool destroying = false;
    uint64_t serial = 0;         // never reused, unlike ids: tells a new window from a gone one
    std::shared_ptr<IndexEmulation> indexEmulation;  // colour-index windows
    std::shared_ptr<AccumEmulation> accumEmulation;  // GLUT_ACCUM windows of a backend without them
    bool singleBuffered = false;  // flushed after each display callback

    WindowCallbacks cb;
};

struct TimerEntry {
    int64_t due = 0;           // microseconds since init
    uint64_t order = 0;        // tie-break: registration order
    Callback<int> fn;
    int value = 0;
};

struct InitSettings {
    int x = -1, y = -1;
    int width = 300, height = 300;
    bool positionSet = false;
    unsigned displayMode = 0;  // GLUT_RGBA | GLUT_SINGLE
    PixelFormatRequest format;
    bool formatFromString = false;
    ContextRequest context;
    bool iconic = false;
    std::string displayName;
    bool synchronous = false;
};

struct ToolkitState {
    bool initialised = false;
    std::string programName = "quillwin";
    InitSettings init;

    std::map<int, std::unique_ptr<Window>> windows;
    int nextWindowId = 1;
    int currentWindow = 0;
    int focusWindow = 0;         // top-level or sub window holding the keyboard focus
    int pointerWindow = 0;       // window under the pointer

    std::vector<TimerEntry> timers;  // kept as a binary heap on (due, order)
    uint64_t timerOrder = 0;
    Callback<> idle;
    Callback<int> menuState;
    Callback<int, int, int> menuStatus;

    int actionOnWindowClose = 0; // GLUT_ACTION_EXIT
    bool loopRunning = false;
    bool leaveLoop = false;
    int eventBatchDepth = 0;         // dispatchEvents running (nested through glutMainLoopEvent)
    std::set<int> retiredIds;        // freed during that batch: not handed out until it ends
    int keyRepeatMode = 2;       // GLUT_KEY_REPEAT_DEFAULT
    int modifiers = -1;          // valid only inside input callbacks, else -1
    int lastModifiers = 0;       // of the last input event, for callers outside callbacks
    int buttonsHeld = 0;
    bool skipStaleMotion = false;
    bool visualizeNormals = false;
    bool useCurrentContext = false;
    bool allowNegativePosition = false;
    int64_t startMs = 0;

    std::string gameModeString;
    int gameModeWindow = 0;

    void (*errorFunc)(const char*, va_list) = nullptr;
    void (*warningFunc)(const char*, va_list) = nullptr;
};

ToolkitState& state();

// Registry helpers.
Window* findWindow(int id);
Window* currentWindow();

// Monotonic milliseconds since glutInit.
int64_t elapsedMs();
int64_t monotonicMs();
// The same clocks in microseconds, for timers that must not fire early or late.
int64_t elapsedUs();
int64_t monotonicUs();

}  // namespace qw
