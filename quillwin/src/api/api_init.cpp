// Start-up and shut-down: glutInit, the settings allowed before it, glutExit.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <quillwin/quillwin.h>

#include "api/api_checks.h"
#include "core/backend.h"
#include "core/backend_choice.h"
#include "core/dispatch.h"
#include "core/display_string.h"
#include "core/main_loop.h"
#include "core/menu.h"
#include "core/options.h"
#include "core/process_exit.h"
#include "core/report.h"
#include "core/state.h"
#include "core/timers.h"
#include "core/windows.h"
#include "devices/devices.h"

using namespace qw;

namespace {

// glutInit builds a running toolkit in a fixed order: program name, command-line options, settings
// in state().init, backend, display, and last the initialised flag. The glutInit... setters write
// the same settings and do not ask for glutInit first, so what they stored stays in force unless
// an option overrides it. glutExit takes things down while the backend is still there, then
// rebuilds the state in place so that glutInit can run again.
std::string baseName(const char* path) {
    if (!path || !*path)
        return "quillwin";
    // "/usr/bin/demo" gives "demo", and a path without a slash is returned whole.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void applyGeometry(const ToolkitOptions& opts, int screenWidth, int screenHeight) {
    InitSettings& init = state().init;
    const Geometry& g = opts.geometry;
    const int width = g.hasSize ? g.width : init.width;
    const int height = g.hasSize ? g.height : init.height;
    int x = 0, y = 0;
    // The final size is worked out first because the position depends on it: X geometry offsets
    // may count from the right or bottom edge of the screen.
    if (g.hasPosition && !geometryPosition(g, width, height, screenWidth, screenHeight, x, y)) {
        warning("%s", invalidGeometryWarning(opts.geometryText).c_str());
        // Leaves before the assignments, so a bad position also discards the size given with it.
        return;
    }
    init.width = width;
    init.height = height;
    if (g.hasPosition) {
        init.x = x;
        init.y = y;
        init.positionSet = true;
    }
}

}  // namespace

extern "C" {

QW_API void glutInit(int* argcp, char** argv) {
    ToolkitState& s = state();
    if (s.initialised) {
        warning("glutInit: the toolkit is already initialised");
        return;
    }
    // Has to precede the next statement, which dereferences argcp. Nothing in the state has
    // changed yet.
    if (!argcp) {
        fatal("glutInit: the argument count pointer is null");
        return;
    }
    s.programName = baseName(*argcp > 0 && argv ? argv[0] : nullptr);
    s.startMs = monotonicMs();

    ToolkitOptions opts;
    std::vector<std::string> problems;
    takeToolkitOptions(*argcp, argv, opts, problems);
    // Passed through "%s" so that a percent sign in the user's own arguments is not read as a
    // format.
    for (const std::string& p : problems)
        warning("%s", p.c_str());

    std::string display = opts.display;
    // The option wins over the DISPLAY variable. getenv returns null for an unset variable, which
    // must not reach std::string, so it becomes an empty name.
    if (display.empty()) {
        const char* env = std::getenv("DISPLAY");
        display = env ? env : "";
    }
    s.init.displayName = display;
    s.init.synchronous = opts.synchronous;
    // Here and below, an option that was not given leaves the field alone, keeping what
    // glutSetOption may have stored before glutInit.
    if (opts.iconic)
        s.init.iconic = true;
    if (opts.direct) {
        s.init.context.direct = true;
        s.init.context.forceDirect = true;
    }
    if (opts.indirect)
        s.init.context.direct = false;
    if (opts.glDebug)
        s.init.context.debugChecks = true;

    createBackend();
    if (!haveBackend())
        return;  // an unknown backend name, reported
    if (backendKind() != BackendKind::X11) {
        // No X server: its options mean nothing here.
        const char* which = backendKind() == BackendKind::Headless ? "headless" : "Wayland";
        // Tests the option, not the resolved name, so a DISPLAY variable that merely exists in the
        // environment causes no warning.
        if (!opts.display.empty())
            warning("-display is ignored by the %s backend", which);
        if (opts.direct)
            warning("-direct is ignored by the %s backend", which);
        if (opts.indirect)
            warning("-indirect is ignored by the %s backend", which);
        if (opts.synchronous)
            warning("-sync is ignored by the %s backend", which);
    }
    std::string error;
    if (!backend().open(display, opts.synchronous, error)) {
        // A failed open leaves no backend and the initialised flag unset. The message then depends
        // on what was tried: an empty name on X11 gets advice on how to choose a display or
        // another backend.
        destroyBackend();
        if (backendKind() != BackendKind::X11)
            fatal("%s", error.c_str());
        else if (display.empty())
            fatal("no X display to open: DISPLAY is not set; -display NAME chooses one; "
                  "QUILLWIN_BACKEND=wayland uses the Wayland compositor WAYLAND_DISPLAY names; "
                  "QUILLWIN_BACKEND=headless runs without a display server");
        else
            fatal("%s; -display NAME chooses another", error.c_str());
        return;
    }
    // Waits until the display is open, as the screen size is not known earlier.
    if (opts.haveGeometry)
        applyGeometry(opts, backend().screenWidth(), backend().screenHeight());
    // Reached only when everything above succeeded; glutExit does nothing without this flag.
    s.initialised = true;
    guardProcessExit();
    devicesInit(opts.vdev);
}

QW_API void glutInitWindowPosition(int x, int y) {
    if (!checkWindowPosition("glutInitWindowPosition", x, y))
        return;
    InitSettings& init = state().init;
    init.x = x;
    init.y = y;
    init.positionSet = true;
}

QW_API void glutInitWindowSize(int width, int height) {
    if (!checkWindowSize("glutInitWindowSize", width, height))
        return;
    state().init.width = width;
    state().init.height = height;
}

QW_API void glutInitDisplayMode(unsigned int mode) {
    InitSettings& init = state().init;
    // The bits, the format derived from them and its origin are written together, here and in
    // glutInitDisplayString, so they describe the same request and the later call wins.
    init.displayMode = mode;
    init.format = formatFromMode(mode);
    init.formatFromString = false;
}

QW_API void glutInitDisplayString(const char* string) {
    if (!string) {
        warning("glutInitDisplayString: null string");
        return;
    }
    std::vector<std::string> problems;
    PixelFormatRequest f = parseDisplayString(string, problems);
    // Problems are reported but do not reject the string; the format parsed from it is used
    // regardless.
    for (const std::string& p : problems)
        warning("%s", p.c_str());
    InitSettings& init = state().init;
    init.format = f;
    init.displayMode = f.mode;
    init.formatFromString = true;
}

QW_API void glutInitContextVersion(int majorVersion, int minorVersion) {
    // Only the lower bounds are checked: 0.9 is refused here, while a version newer than the
    // driver offers is accepted and stored.
    if (majorVersion < 1 || minorVersion < 0) {
        warning("glutInitContextVersion: invalid version %d.%d, ignored", majorVersion, minorVersion);
        return;
    }
    state().init.context.major = majorVersion;
    state().init.context.minor = minorVersion;
}

QW_API void glutInitContextFlags(int flags) {
    if (flags & ~(GLUT_DEBUG | GLUT_FORWARD_COMPATIBLE))
        warning("glutInitContextFlags: unknown flag bits 0x%x ignored", flags & ~(GLUT_DEBUG | GLUT_FORWARD_COMPATIBLE));
    // Replaces the earlier flags instead of adding to them. Unknown bits are masked off and the
    // known ones still take effect.
    state().init.context.flags = flags & (GLUT_DEBUG | GLUT_FORWARD_COMPATIBLE);
}

QW_API void glutInitContextProfile(int profile) {
    // Compared for equality, so the two profiles combined are refused; 0 means that no profile is
    // asked for.
    if (profile != 0 && profile != GLUT_CORE_PROFILE && profile != GLUT_COMPATIBILITY_PROFILE) {
        warning("glutInitContextProfile: unknown profile 0x%x ignored", profile);
        return;
    }
    state().init.context.profile = profile;
}

// Can be installed before glutInit, so that start-up problems reach the program's handler too.
QW_API void glutInitErrorFunc(void (*callback)(const char*, va_list)) { state().errorFunc = callback; }

QW_API void glutInitWarningFunc(void (*callback)(const char*, va_list)) { state().warningFunc = callback; }

QW_API void glutExit(void) {
    ToolkitState& s = state();
    if (!s.initialised)
        return;
    // Menus, windows and devices go before backend().close(), while the connection they may need
    // is still open.
    menusShutdown();
    destroyAllWindows();
    devicesShutdown();
    clearTimers();
    shutdownLoop();
    backend().close();
    destroyBackend();
    markContextCurrent(0);
    // Back to the state before glutInit; the handlers stay installed.
    auto errorFunc = s.errorFunc;
    auto warningFunc = s.warningFunc;
    // Copied out before the destructor runs, since the string's storage goes with the state. The
    // new object is built at the same address, so references obtained from state() refer to it.
    std::string name = s.programName;
    s.~ToolkitState();
    new (&s) ToolkitState();
    s.errorFunc = errorFunc;
    s.warningFunc = warningFunc;
    s.programName = name;
}

}  // extern "C"
