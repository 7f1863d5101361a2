/*
 * Works out refresh rates, picks the mode that fits a game mode request and words the request as
 * text. It keeps no state and changes no display.
 */
#include "video_mode.h"

#include <algorithm>
#include <cmath>

namespace qw {

double refreshRate(double dotClockHz, unsigned hTotal, unsigned vTotal, bool interlaced, bool doubleScan) {
    // Written as a negation so that a NaN clock also gives 0.
    if (!(dotClockHz > 0) || hTotal == 0 || vTotal == 0)
        return 0;
    double lines = double(vTotal);
    if (doubleScan)
        lines *= 2;
    if (interlaced)
        lines /= 2;
    // For example, 74.25 MHz with totals 2200 and 1125, interlaced, gives 74250000 / (2200 *
    // 562.5) = 60 Hz.
    return dotClockHz / (double(hTotal) * lines);
}

int matchVideoMode(const GameModeRequest& r, const ModeChoice& c) {
    const int width = r.width > 0 ? r.width : c.currentWidth;
    const int height = r.height > 0 ? r.height : c.currentHeight;
    if (r.bitsPerPixel > 0 &&
        std::find(c.pixelDepths.begin(), c.pixelDepths.end(), r.bitsPerPixel) == c.pixelDepths.end())
        return -1;
    int found = -1;
    for (size_t i = 0; i < c.modes.size(); ++i) {
        const VideoMode& m = c.modes[i];
        if (m.width != width || m.height != height)
            continue;
        // A request for 60 accepts 59.94 but not 75.
        if (r.refreshRate > 0 && (m.rateHz <= 0 || std::fabs(m.rateHz - r.refreshRate) > 1.0))
            continue;
        // The current mode wins even after an earlier match; id 0 means none is known.
        if (m.id == c.currentMode && c.currentMode != 0)
            return int(i);
        if (found < 0)
            found = int(i);
    }
    return found;
}

std::string describeRequest(const GameModeRequest& r) {
    std::string s;
    if (r.width > 0)
        s += std::to_string(r.width) + "x" + std::to_string(r.height);
    if (r.bitsPerPixel > 0)
        s += ":" + std::to_string(r.bitsPerPixel);
    if (r.refreshRate > 0)
        s += "@" + std::to_string(r.refreshRate);
    return s.empty() ? "the desktop's size" : s;
}

}  // namespace qw
