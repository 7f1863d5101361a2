// Game mode: one undecorated window covering the screen. The screen's video
// mode is not switched, so a request is possible when it fits the screen.
#include <quillwin/quillwin.h>

#include "api/api_checks.h"
#include "core/game_mode.h"
#include "core/quote.h"
#include "core/windows.h"

using namespace qw;

namespace {

GameModeRequest g_request;
bool g_requestValid = true;

bool possible() {
    if (!g_requestValid)
        return false;
    int sw = backend().screenWidth(), sh = backend().screenHeight();
    return g_request.width <= sw && g_request.height <= sh;
}

}  // namespace

extern "C" {

QW_API void glutGameModeString(const char* string) {
    GameModeRequest r;
    if (!string || !parseGameModeString(string, r)) {
        warning("glutGameModeString: cannot read '%s'", string ? quoteText(string).c_str() : "(null)");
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
    if (!possible()) {
        warning("glutEnterGameMode: the requested mode is not available");
        return 0;
    }
    ToolkitState& s = state();
    if (s.gameModeWindow)
        destroyWindow(s.gameModeWindow);
    int id = createGameModeWindow(backend().screenWidth(), backend().screenHeight());
    if (Window* w = findWindow(id))
        w->gameMode = true;
    s.gameModeWindow = id;
    return id;
}

QW_API void glutLeaveGameMode(void) {
    if (!requireInit("glutLeaveGameMode"))
        return;
    ToolkitState& s = state();
    if (s.gameModeWindow)
        destroyWindow(s.gameModeWindow);
    s.gameModeWindow = 0;
}

QW_API int glutGameModeGet(GLenum query) {
    ToolkitState& s = state();
    bool active = s.initialised && s.gameModeWindow != 0;
    switch (query) {
    case GLUT_GAME_MODE_ACTIVE:
        return active ? 1 : 0;
    case GLUT_GAME_MODE_POSSIBLE:
        return s.initialised && possible() ? 1 : 0;
    case GLUT_GAME_MODE_DISPLAY_CHANGED:
        return 0;  // the video mode is never switched
    default:
        break;
    }
    if (!active)
        return -1;  // the other facts describe an active game mode
    Window* w = findWindow(s.gameModeWindow);
    switch (query) {
    case GLUT_GAME_MODE_WIDTH: return w ? w->width : -1;
    case GLUT_GAME_MODE_HEIGHT: return w ? w->height : -1;
    case GLUT_GAME_MODE_PIXEL_DEPTH: {
        FramebufferInfo fb = backend().framebufferInfo(w->native);
        return fb.red + fb.green + fb.blue + fb.alpha;
    }
    case GLUT_GAME_MODE_REFRESH_RATE: return g_request.refreshRate > 0 ? g_request.refreshRate : 60;
    default:
        warning("glutGameModeGet: unknown query 0x%x", query);
        return -1;
    }
}

}  // extern "C"
