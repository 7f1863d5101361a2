// Video modes for game mode: choosing the mode a request names, and keeping
// the desktop's display setup from the first switch until it is put back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game_mode.h"

namespace qw {

struct VideoMode {
    unsigned long id = 0;  // the backend's handle
    int width = 0, height = 0;
    double rateHz = 0;     // 0: unknown (a mode without timings)
};

// The refresh rate of a mode from its timings; 0 when a total is missing.
double refreshRate(double dotClockHz, unsigned hTotal, unsigned vTotal, bool interlaced, bool doubleScan);

// What a request is matched against: the modes of the output the game
// window would cover, the size in use, and the pixel sizes the screen
// offers (its depth and the bits per pixel it stores, e.g. 24 and 32).
struct ModeChoice {
    std::vector<VideoMode> modes;
    int currentWidth = 0, currentHeight = 0;
    unsigned long currentMode = 0;
    std::vector<int> pixelDepths;
};

// Index in choice.modes of the mode the request names, or -1. A size left
// out is the current one; a rate matches within 1 Hz and never matches a
// mode of unknown rate. Among several, the current mode, else the first.
int matchVideoMode(const GameModeRequest& request, const ModeChoice& choice);

// The display setup before game mode, as the backend reads it: plain data.
struct DisplaySetup {
    unsigned long crtc = 0, mode = 0;
    int x = 0, y = 0;
    int rotation = 0;
    std::vector<unsigned long> outputs;
    int screenWidth = 0, screenHeight = 0, screenWidthMM = 0, screenHeightMM = 0;
};

// Keeps the setup seen before the first switch; later switches (game mode
// entered again) do not replace it. take() hands it out once to restore.
class DesktopKeeper {
public:
    void beforeSwitch(const DisplaySetup& current) {
        if (!saved_)
            saved_ = current;
    }
    bool holding() const { return saved_.has_value(); }
    const DisplaySetup* saved() const { return saved_ ? &*saved_ : nullptr; }
    std::optional<DisplaySetup> take() {
        std::optional<DisplaySetup> out;
        out.swap(saved_);
        return out;
    }

private:
    std::optional<DisplaySetup> saved_;
};

// "800x600:24@60" for a request, with the parts it gives.
std::string describeRequest(const GameModeRequest& request);

}  // namespace qw
