// Game mode: no compositor lets a client switch modes, so a mode is
// emulated as Xwayland does it: the game window draws at the mode's size
// and is scaled to the full-screen output with wp_viewporter.
#include "wayland_backend.h"

namespace qw::wayland {

namespace {

// Sizes offered besides the output's own: the usual ones that fit on it.
constexpr int kEmulatedSizes[][2] = {{1920, 1080}, {1600, 1200}, {1440, 900}, {1280, 1024}, {1280, 960},
                                     {1280, 800},  {1280, 720},  {1152, 864}, {1024, 768},  {800, 600},
                                     {640, 480},   {320, 240}};

}  // namespace

bool WaylandBackend::videoModes(ModeChoice& out, std::string& why) {
    out = ModeChoice{};
    const WaylandOutput* o = screenOutput();
    if (!o) {
        why = "the compositor has told of no output";
        return false;
    }
    const double rate = o->refreshMilliHz / 1000.0;
    unsigned long id = 1;
    out.modes.push_back(VideoMode{id++, o->width, o->height, rate});
    out.currentMode = 1;
    if (viewporter_) {
        for (const auto& s : kEmulatedSizes)
            if (s[0] <= o->width && s[1] <= o->height && !(s[0] == o->width && s[1] == o->height))
                out.modes.push_back(VideoMode{id++, s[0], s[1], rate});
    }
    out.currentWidth = modeSwitched_ ? modeWidth_ : o->width;
    out.currentHeight = modeSwitched_ ? modeHeight_ : o->height;
    if (modeSwitched_)
        for (const VideoMode& m : out.modes)
            if (m.width == modeWidth_ && m.height == modeHeight_) out.currentMode = m.id;
    out.pixelDepths = {24, 32};
    return true;
}

bool WaylandBackend::switchVideoMode(unsigned long mode, std::string& error) {
    ModeChoice choice;
    if (!videoModes(choice, error)) return false;
    for (const VideoMode& m : choice.modes) {
        if (m.id != mode) continue;
        modeWidth_ = m.width;
        modeHeight_ = m.height;
        modeSwitched_ = m.id != 1;
        return true;
    }
    error = "no such video mode";
    return false;
}

void WaylandBackend::restoreVideoMode() { modeSwitched_ = false; }

// The game window draws at the mode's size; the compositor's full-screen
// configure gives the size it is shown at.
void WaylandBackend::gameModeArea(int& x, int& y, int& width, int& height) {
    x = y = 0;
    width = modeSwitched_ ? modeWidth_ : screenWidth();
    height = modeSwitched_ ? modeHeight_ : screenHeight();
}

}  // namespace qw::wayland
