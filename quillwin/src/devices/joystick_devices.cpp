/*
 * Chooses the joystick the toolkit reports and passes its state on. Poll sources for the device
 * directory and for each open joystick update the real devices, then match the sources to the open
 * descriptors and publish. Lines from the virtual device stream change the virtual joystick and
 * publish the same way. Queries use the same choice, except that declarations read but not yet
 * applied come first.
 */
#include "joystick_devices.h"

#include <fcntl.h>

#include <memory>
#include <set>

#include <quillwin/quillwin.h>

#include "core/joystick_poll.h"
#include "core/poll_sources.h"
#include "joystick_state.h"

namespace qw {

namespace {

const char* const DEVICE_DIRECTORY = "/dev/input";

std::unique_ptr<evdev::JoystickDirectory> g_directory;
std::set<int> g_sourceFds;  // the poll sources registered for joysticks
VirtualJoystick g_virtual;
// Declarations queued in the stream but not yet applied, and the axis and button counts of the
// latest one.
int g_declarationsAhead = 0;
int g_aheadAxes = 0, g_aheadButtons = 0;

// A declared virtual joystick hides the real ones. The result is null when there is neither.
JoystickState* reported() {
    if (g_virtual.declared())
        return &g_virtual.state();
    if (g_directory)
        if (evdev::Joystick* joystick = g_directory->reported())
            return &joystick->state();
    return nullptr;
}

void publish() {
    JoystickState* joystick = reported();
    setJoystickPresent(joystick != nullptr);
    // Otherwise old presses would surface if one of these joysticks became the reported one later.
    if (g_directory)  // presses on the joysticks not reported are nobody's
        for (auto& [number, other] : g_directory->joysticks())
            if (&other->state() != joystick)
                other->state().pressed = 0;
    if (!joystick)
        return;
    reportJoystick({joystick->buttons, joystick->axis(0), joystick->axis(1), joystick->axis(2)}, joystick->pressed);
    // Each press is handed on once; the buttons still held stay in the button mask.
    joystick->pressed = 0;
}

void onJoystickReadable(int fd);

// Matches the loop's sources to the joysticks open now.
void syncSources() {
    std::set<int> open;
    if (g_directory)
        for (auto& [number, joystick] : g_directory->joysticks())
            open.insert(joystick->fd());
    for (int fd : g_sourceFds)
        if (!open.count(fd))
            removePollSource(fd);
    // The callback keeps the descriptor's number, not a pointer to the joystick, which may be gone
    // by the time it runs.
    for (int fd : open)
        if (!g_sourceFds.count(fd))
            addPollSource(fd, [fd] { onJoystickReadable(fd); });
    g_sourceFds = std::move(open);
}

void onJoystickReadable(int fd) {
    if (!g_directory)
        return;
    g_directory->read(fd);
    // The set of open joysticks may have changed with the read, so the sources are matched before
    // anything is published.
    syncSources();
    publish();
}

void onDirectoryChanged() {
    if (!g_directory)
        return;
    g_directory->handleChanges();
    syncSources();
    publish();
}

// Non-blocking is required: Joystick::read() goes on until the kernel has nothing more, and would
// otherwise stall the loop there.
int openNode(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

}  // namespace

void joystickOpen() { joystickOpenIn(DEVICE_DIRECTORY, openNode, evdev::kernelQueries()); }

void joystickOpenIn(const std::string& directory, evdev::JoystickDirectory::Opener opener, evdev::Queries& queries) {
    // Reopening starts from nothing, so no source or virtual state of an earlier run is left
    // behind.
    joystickClose();
    g_directory = std::make_unique<evdev::JoystickDirectory>(directory, std::move(opener), queries);
    if (!g_directory->start()) {
        // Without a directory the real joysticks are absent, but a virtual one can still be
        // declared.
        g_directory.reset();
        return;
    }
    addPollSource(g_directory->watchFd(), onDirectoryChanged);
    syncSources();
    publish();
}

void joystickClose() {
    if (g_directory) {
        // The sources go first, while the directory still holds its watch descriptor and the
        // joysticks, whose destructors close theirs.
        removePollSource(g_directory->watchFd());
        for (int fd : g_sourceFds)
            removePollSource(fd);
        g_sourceFds.clear();
        g_directory.reset();
    }
    g_virtual = VirtualJoystick();
    g_declarationsAhead = g_aheadAxes = g_aheadButtons = 0;
    resetJoystickPolling();
}

bool applyJoystickLine(const vdev::Line& line, std::string& problem) {
    // Counted down even if the line is then refused, as it is no longer ahead; otherwise queries
    // would go on answering from it.
    if (line.kind == vdev::Kind::JoystickDeclare && g_declarationsAhead > 0)
        --g_declarationsAhead;
    if (!g_virtual.apply(line, problem))
        return false;
    publish();
    return true;
}

// Lets queries made before the loop runs see a joystick whose declaration is still queued. After
// declarations of 2 axes and 4 buttons, then 6 and 12, queries answer 6 and 12 until both have
// been applied.
void noteJoystickDeclarationAhead(const vdev::Line& line) {
    ++g_declarationsAhead;
    g_aheadAxes = line.v[0];
    g_aheadButtons = line.v[1];
}

bool joystickQuery(int query, int& answer) {
    bool ahead = g_declarationsAhead > 0;
    const JoystickState* joystick = reported();
    switch (query) {
    case GLUT_HAS_JOYSTICK:
    case GLUT_OWNS_JOYSTICK:  // the toolkit reads the device itself whenever there is one
        answer = ahead || joystick ? 1 : 0;
        return true;
    case GLUT_JOYSTICK_AXES:
        answer = ahead ? g_aheadAxes : joystick ? int(joystick->axes.size()) : 0;
        return true;
    case GLUT_JOYSTICK_BUTTONS:
        answer = ahead ? g_aheadButtons : joystick ? joystick->buttonCount : 0;
        return true;
    default:
        return false;
    }
}

}  // namespace qw
