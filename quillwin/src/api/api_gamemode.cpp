// Game mode: an override-redirect window covering the output, at the video
// mode the request names when the display offers it, else at the desktop's.
#include <quillwin/quillwin.h>

#include "api/api_checks.h"
#include "core/game_mode.h"
#include "core/mode_restore.h"
#include "core/quote.h"
#include "core/video_mode.h"
#include "core/windows.h"
#include "devices/vdev_parser.h"

using namespace qw;

namespace {

GameModeRequest g_request;
bool g_requestValid = true;

// What is in effect while game mode lasts.
struct InEffect {
    int width = 0, height = 0;
    double rateHz = 0;
} g_effect;

double rateOf(const ModeChoice& c, unsigned long mode) {
    for (const VideoMode& m : c.modes)
        if (m.id == mode)
            return m.rateHz;
    return 0;
}

bool possible() {
    if (!g_requestValid)
        return false;
    ModeChoice c;
    std::string why;
    return backend().videoModes(c, why) && matchVideoMode(g_request, c) >= 0;
}

}  // namespace

extern "C" {

QW_API void glutGameModeString(const char* string) {
    GameModeRequest r;
    if (!string || !parseGameModeString(string, r)) {
        warning("glutGameModeString: cannot read \"%s\" as a game mode", string ? quoteText(string).c_str() : "(null)");
        g_requestValid = false;
        return;
    }
    g_request = r;
    g_requestValid = true;
    state().gameModeString = string;
}

QW_API int glutEnterGameMode(void) {
    if (!requireInit("glutEnterGameMode"))
        return 0;
    if (!g_requestValid) {
        warning("glutEnterGameMode: the last game mode string could not be read; game mode not entered");
        return 0;
    }
    ToolkitState& s = state();
    if (int old = s.gameModeWindow) {
        // Replaced, with no close callback; the mode stays switched until
        // the new one is chosen, so the desktop's saved setup is kept.
        s.gameModeWindow = 0;
        destroyWindow(old);
    }

    ModeChoice choice;
    std::string why;
    const bool canSwitch = backend().videoModes(choice, why);
    const int match = canSwitch ? matchVideoMode(g_request, choice) : -1;
    const std::string asked = describeRequest(g_request);
    bool useDesktop = match < 0;
    if (match >= 0) {
        const VideoMode& m = choice.modes[size_t(match)];
        std::string error;
        if (m.id != choice.currentMode && !backend().switchVideoMode(m.id, error)) {
            warning("glutEnterGameMode: cannot switch to %dx%d for %s (%s); using the desktop's mode", m.width,
                    m.height, asked.c_str(), error.c_str());
            useDesktop = true;
        } else {
            g_effect = {m.width, m.height, m.rateHz};
        }
    } else if (canSwitch) {
        // Name the mode that will be in effect: a switch made by an earlier
        // entry goes back first.
        restoreDesktopMode();
        backend().videoModes(choice, why);
        warning("glutEnterGameMode: no video mode matches %s; using the desktop's %dx%d", asked.c_str(),
                choice.currentWidth, choice.currentHeight);
    } else {
        warning("glutEnterGameMode: cannot switch video modes for %s (%s); using the desktop's mode",
                asked.c_str(), why.c_str());
    }
    if (useDesktop) {
        restoreDesktopMode();  // a game mode entered before may have switched
        if (backend().videoModes(choice, why))
            g_effect = {choice.currentWidth, choice.currentHeight, rateOf(choice, choice.currentMode)};
        else
            g_effect = {backend().screenWidth(), backend().screenHeight(), 0};
    }
    int x = 0, y = 0, width = 0, height = 0;
    backend().gameModeArea(x, y, width, height);
    int id = createGameModeWindow(x, y, width, height);
    Window* w = findWindow(id);
    if (!w) {
        restoreDesktopMode();
        return 0;
    }
    w->gameMode = true;
    s.gameModeWindow = id;
    backend().setKeyboardGrab(w->native);
    return id;
}

QW_API void glutLeaveGameMode(void) {
    if (!requireInit("glutLeaveGameMode"))
        return;
    ToolkitState& s = state();
    if (s.gameModeWindow)
        destroyWindow(s.gameModeWindow);  // restores the desktop's mode too
    s.gameModeWindow = 0;
    restoreDesktopMode();
}

QW_API int glutGameModeGet(GLenum query) {
    ToolkitState& s = state();
    const bool active = s.initialised && s.gameModeWindow != 0;
    switch (query) {
    case GLUT_GAME_MODE_ACTIVE:
        return active ? 1 : 0;
    case GLUT_GAME_MODE_POSSIBLE:
        return s.initialised && possible() ? 1 : 0;
    case GLUT_GAME_MODE_DISPLAY_CHANGED:
        return active && backend().videoModeSwitched() ? 1 : 0;
    case GLUT_GAME_MODE_WIDTH:
    case GLUT_GAME_MODE_HEIGHT:
    case GLUT_GAME_MODE_PIXEL_DEPTH:
    case GLUT_GAME_MODE_REFRESH_RATE:
        break;
    default:
        warning("glutGameModeGet: unknown query 0x%x", query);
        return -1;
    }
    if (!active)
        return -1;  // these describe an active game mode
    switch (query) {
    case GLUT_GAME_MODE_WIDTH: return g_effect.width;
    case GLUT_GAME_MODE_HEIGHT: return g_effect.height;
    case GLUT_GAME_MODE_PIXEL_DEPTH: return backend().screenDepth();
    default: return int(g_effect.rateHz + 0.5);  // 0: a mode without timings
    }
}

}  // extern "C"
