#include "devices.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <quillwin/quillwin.h>

#include "core/device_dispatch.h"
#include "core/poll_sources.h"
#include "core/quote.h"
#include "core/backend.h"
#include "core/report.h"
#include "core/state.h"
#include "core/synthetic_input.h"
#include "core/synthetic_input_report.h"
#include "core/window_status.h"
#include "joystick_devices.h"
#include "spaceball_spnav.h"
#include "vdev_parser.h"
#include "vdev_stream.h"
#include "vdev_touch.h"

namespace qw {

namespace {

// How much of a stream is read at start-up, so that lines already written
// count for queries made right after glutInit, and how much per wake-up later.
constexpr size_t STARTUP_READ_LIMIT = 64 * 1024;
constexpr size_t READ_LIMIT = 16 * 1024;
// A virtual spaceball reports at least as many buttons as an unknown real one.
constexpr int MIN_VIRTUAL_SPACEBALL_BUTTONS = 2;
// What a stream of garbage may cost: warnings beyond the first ones are
// suppressed, and a stream sending nothing usable for this many lines in a
// row is closed (a stream of zeros or random bytes never ends by itself).
constexpr int MAX_STREAM_WARNINGS = 20;
constexpr int MAX_UNUSABLE_LINES_IN_A_ROW = 100;

struct PendingLine {
    int number = 0;
    std::string text;
    bool tooLong = false;
    vdev::Line parsed;
};

vdev::Stream g_stream;
std::string g_path;  // quoted, for messages
int g_warnings = 0;
int g_unusableInARow = 0;
int g_hook = 0;
// Bumped whenever the stream closes, so a handler notices that a callback
// it ran has shut the devices down under it.
unsigned g_generation = 0;
std::deque<PendingLine> g_pending;
// The line being delivered, for what the backend reports about it.
const PendingLine* g_delivering = nullptr;
// Set once a stream has opened: it then stands in for a spaceball, a
// tablet, dials and a button box for the rest of the run.
bool g_virtualSpaceball = false;
int g_virtualSpaceballButtons = 0;
// Highest numbers seen in the stream (lines at glutInit count).
int g_virtualDials = 0;
int g_virtualButtonBoxButtons = 0;
int g_virtualTabletButtons = 0;
vdev::TouchContacts g_touches;
// A regular file is there whole before any window is: its lines wait until
// the windows made before the loop have shown (touches need them on the
// screen). Serials of those windows, taken at the loop's first pass.
bool g_holdForWindows = false;
bool g_awaitedTaken = false;
std::vector<uint64_t> g_awaitedWindows;

void closeStream() {
    if (g_stream.isOpen()) {
        removePollSource(g_stream.fd());
        g_stream.close();
    }
    ++g_generation;
}

void countDeviceNumbers(const vdev::Line& line) {
    int* highest = nullptr;
    switch (line.kind) {
    case vdev::Kind::SpaceballButton: highest = &g_virtualSpaceballButtons; break;
    case vdev::Kind::Dial: highest = &g_virtualDials; break;
    case vdev::Kind::ButtonBox: highest = &g_virtualButtonBoxButtons; break;
    case vdev::Kind::TabletButton: highest = &g_virtualTabletButtons; break;
    default: return;
    }
    *highest = std::max(*highest, line.v[0]);
}

int glutState(vdev::Action action) { return action == vdev::Action::Down ? GLUT_DOWN : GLUT_UP; }

void streamWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Warnings about the stream's content, the first MAX_STREAM_WARNINGS of them.
void streamWarning(const char* fmt, ...) {
    if (++g_warnings > MAX_STREAM_WARNINGS + 1)
        return;
    if (g_warnings == MAX_STREAM_WARNINGS + 1) {
        warning("virtual device stream %s: further warnings about it are suppressed", g_path.c_str());
        return;
    }
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    warning("%s", text);
}

void stopReading() {
    if (g_stream.isOpen()) {
        removePollSource(g_stream.fd());
        g_stream.close();
    }
}

// True when the stream has just been given up on.
bool countUnusableLine() {
    if (++g_unusableInARow < MAX_UNUSABLE_LINES_IN_A_ROW)
        return false;
    warning("virtual device stream %s: %d unusable lines in a row, no longer read", g_path.c_str(),
            MAX_UNUSABLE_LINES_IN_A_ROW);
    stopReading();
    g_pending.clear();
    return true;
}

void enqueue(std::vector<vdev::NumberedLine>& lines) {
    for (auto& line : lines) {
        PendingLine p;
        p.number = line.number;
        p.tooLong = line.tooLong;
        if (!line.tooLong)
            p.parsed = vdev::parseLine(line.text);
        p.text = std::move(line.text);
        countDeviceNumbers(p.parsed);
        if (p.parsed.kind == vdev::Kind::JoystickDeclare)
            noteJoystickDeclarationAhead(p.parsed);
        g_pending.push_back(std::move(p));
    }
    lines.clear();
}

void warnSkipped(const PendingLine& p, const std::string& reason) {
    streamWarning("virtual device stream %s, line %d: %s, skipped: \"%s\"", g_path.c_str(), p.number,
                  quoteText(reason, 160).c_str(), vdev::quoteForMessage(p.text).c_str());
}

// Keyboard, pointer and window lines go to the backend, which delivers them
// as the window system's own input; what only the toolkit can check is
// checked here first.
void injectInput(const PendingLine& p) {
    const vdev::Line& line = p.parsed;
    SyntheticInput input;
    switch (line.kind) {
    case vdev::Kind::Key:
        input.kind = line.action == vdev::Action::Down ? SyntheticInput::Kind::KeyPress
                                                        : SyntheticInput::Kind::KeyRelease;
        input.keysym = line.keysym;
        break;
    case vdev::Kind::PointerMove: {
        int width = backend().screenWidth(), height = backend().screenHeight();
        if (line.v[0] < 0 || line.v[0] >= width || line.v[1] < 0 || line.v[1] >= height) {
            warnSkipped(p, "pointer position off the " + std::to_string(width) + "x" + std::to_string(height) +
                               " screen");
            return;
        }
        input.kind = SyntheticInput::Kind::PointerMove;
        input.x = line.v[0];
        input.y = line.v[1];
        break;
    }
    case vdev::Kind::PointerButton:
        input.kind = line.action == vdev::Action::Down ? SyntheticInput::Kind::ButtonPress
                                                        : SyntheticInput::Kind::ButtonRelease;
        input.button = line.v[0];
        break;
    case vdev::Kind::WindowClose: {
        auto it = state().windows.find(line.v[0]);
        if (it == state().windows.end()) {
            warnSkipped(p, "no window " + std::to_string(line.v[0]));
            return;
        }
        if (it->second->parent) {
            warnSkipped(p, "window " + std::to_string(line.v[0]) + " is a subwindow, which cannot be closed so");
            return;
        }
        input.kind = SyntheticInput::Kind::WindowClose;
        input.window = line.v[0];
        break;
    }
    default:
        return;
    }
    g_delivering = &p;
    backend().injectInput(input);
    g_delivering = nullptr;
}

void saveScreenshot(const PendingLine& p) {
    std::string error;
    if (!backend().saveScreenshot(p.parsed.path, error))
        streamWarning("virtual device stream %s, line %d: cannot save the screenshot \"%s\": %s", g_path.c_str(),
                      p.number, quoteText(p.parsed.path, 200).c_str(), quoteText(error, 200).c_str());
}

void deliver(const PendingLine& p) {
    const vdev::Line& line = p.parsed;
    if (p.tooLong) {
        streamWarning("virtual device stream %s, line %d: line too long, skipped: \"%s\"", g_path.c_str(),
                      p.number, vdev::quoteForMessage(p.text).c_str());
        countUnusableLine();
        return;
    }
    if (line.kind != vdev::Kind::Blank && line.kind != vdev::Kind::Malformed)
        g_unusableInARow = 0;
    switch (line.kind) {
    case vdev::Kind::Blank:
        return;
    case vdev::Kind::Malformed:
        warnSkipped(p, line.error);
        countUnusableLine();
        return;
    case vdev::Kind::JoystickDeclare:
    case vdev::Kind::JoystickAxis:
    case vdev::Kind::JoystickButton: {
        std::string problem;
        if (!applyJoystickLine(line, problem))
            warnSkipped(p, problem);
        return;
    }
    case vdev::Kind::SpaceballMotion:
        deliverSpaceballMotion(line.v[0], line.v[1], line.v[2]);
        return;
    case vdev::Kind::SpaceballRotate:
        deliverSpaceballRotate(line.v[0], line.v[1], line.v[2]);
        return;
    case vdev::Kind::SpaceballButton:
        deliverSpaceballButton(line.v[0], glutState(line.action));
        return;
    case vdev::Kind::TabletMotion:
        deliverTabletMotion(line.v[0], line.v[1]);
        return;
    case vdev::Kind::TabletButton:
        deliverTabletButton(line.v[0], glutState(line.action), line.v[1], line.v[2]);
        return;
    case vdev::Kind::Dial:
        deliverDial(line.v[0], line.v[1]);
        return;
    case vdev::Kind::ButtonBox:
        deliverButtonBox(line.v[0], glutState(line.action));
        return;
    case vdev::Kind::Touch:
        if (std::string reason = g_touches.apply(line); !reason.empty())
            warnSkipped(p, reason);
        return;
    case vdev::Kind::Key:
    case vdev::Kind::PointerMove:
    case vdev::Kind::PointerButton:
    case vdev::Kind::WindowClose:
        injectInput(p);
        return;
    case vdev::Kind::Screenshot:
        saveScreenshot(p);
        return;
    }
}

void deliverPending() {
    unsigned generation = g_generation;
    while (!g_pending.empty()) {
        PendingLine p = std::move(g_pending.front());
        g_pending.pop_front();
        deliver(p);
        if (g_generation != generation)
            return;
    }
}

// Reads what the stream has; true while it stays open.
bool readStream(size_t limit) {
    std::vector<vdev::NumberedLine> lines;
    std::string error;
    vdev::Stream::Status status = g_stream.read(lines, limit, error);
    enqueue(lines);
    if (status == vdev::Stream::Status::Open)
        return true;
    if (status == vdev::Stream::Status::Failed)
        warning("virtual device stream %s: %s, no longer read", g_path.c_str(), error.c_str());
    // The pending lines still go out; only the reading stops.
    stopReading();
    return false;
}

void onStreamReadable() {
    if (!g_stream.isOpen())
        return;
    readStream(READ_LIMIT);
    deliverPending();
}

bool windowsStillToShow() {
    if (!g_awaitedTaken) {
        for (auto& [id, w] : state().windows)
            g_awaitedWindows.push_back(w->serial);
        g_awaitedTaken = true;
    }
    std::erase_if(g_awaitedWindows, [](uint64_t serial) {
        for (auto& [id, w] : state().windows)
            if (w->serial == serial)
                return !windowAwaitingFirstPicture(*w);
        return true;  // gone
    });
    return !g_awaitedWindows.empty();
}

void onLoopPass() {
    if (g_holdForWindows) {
        if (windowsStillToShow())
            return;
        g_holdForWindows = false;
        // The rest of a long file is read from now on.
        if (g_stream.isOpen())
            addPollSource(g_stream.fd(), onStreamReadable);
    }
    deliverPending();
}

void openStream(const std::string& path) {
    g_path = quoteText(path, 200);
    g_warnings = 0;
    g_unusableInARow = 0;
    std::string error;
    if (!g_stream.open(path, error)) {
        warning("cannot open virtual device stream %s: %s", g_path.c_str(), error.c_str());
        return;
    }
    g_virtualSpaceball = true;
    g_holdForWindows = g_stream.isRegularFile();
    if (readStream(STARTUP_READ_LIMIT) && !g_holdForWindows)
        addPollSource(g_stream.fd(), onStreamReadable);
    // Lines read now are delivered from the loop, once there are callbacks.
    g_hook = addLoopHook(onLoopPass);
    if (!g_pending.empty())
        wakeLoop();
}

}  // namespace

void reportUndeliveredInput(const std::string& reason) {
    if (g_delivering)
        warnSkipped(*g_delivering, reason);
    else
        warning("%s", quoteText(reason, 160).c_str());
}

void devicesInit(const std::string& vdevPath) {
    spnavOpen();
    joystickOpen();
    if (!vdevPath.empty())
        openStream(vdevPath);
}

void devicesShutdown() {
    spnavClose();
    joystickClose();
    closeStream();
    if (g_hook) {
        removeLoopHook(g_hook);
        g_hook = 0;
    }
    g_pending.clear();
    g_holdForWindows = g_awaitedTaken = false;
    g_awaitedWindows.clear();
    g_path.clear();
    g_virtualSpaceball = false;
    g_virtualSpaceballButtons = 0;
    g_virtualDials = g_virtualButtonBoxButtons = g_virtualTabletButtons = 0;
    g_touches.clear();
}

bool deviceQuery(int query, int& answer) {
    switch (query) {
    case GLUT_HAS_SPACEBALL:
        answer = spnavPresent() || g_virtualSpaceball ? 1 : 0;
        return true;
    case GLUT_NUM_SPACEBALL_BUTTONS:
        answer = 0;
        if (spnavPresent())
            answer = spnavButtonCount();
        if (g_virtualSpaceball)
            answer = std::max({answer, g_virtualSpaceballButtons, MIN_VIRTUAL_SPACEBALL_BUTTONS});
        return true;
    // No real tablet, dials or button box is read; the stream stands in for them.
    case GLUT_HAS_TABLET:
    case GLUT_HAS_DIAL_AND_BUTTON_BOX:
        answer = g_virtualSpaceball ? 1 : 0;
        return true;
    case GLUT_NUM_TABLET_BUTTONS:
        answer = g_virtualTabletButtons;
        return true;
    case GLUT_NUM_DIALS:
        answer = g_virtualDials;
        return true;
    case GLUT_NUM_BUTTON_BOX_BUTTONS:
        answer = g_virtualButtonBoxButtons;
        return true;
    default:
        return joystickQuery(query, answer);
    }
}

}  // namespace qw
