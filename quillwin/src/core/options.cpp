/*
 * Parses geometry strings and strips the toolkit's own options from the command line.
 * takeToolkitOptions walks argv once, storing what it recognises and sliding the other words down
 * in place; a -geometry value goes through parseGeometry, and a bad one becomes a warning instead
 * of an error. The parsed geometry keeps its offsets as written, with flags for the far edges,
 * because screen and window sizes are needed before geometryPosition can turn them into a corner.
 */
#include "options.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "quote.h"
#include "scan.h"
#include "window_limits.h"

namespace qw {

bool parseGeometry(const std::string& text, Geometry& out) {
    Geometry g;
    // pos is the single cursor through the text: each scan moves it forward, and the final test
    // demands that it reached the end.
    size_t pos = 0;
    if (pos < text.size() && text[pos] == '=')
        ++pos;
    if (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        if (!scanUnsigned(text, pos, g.width, kMaxWindowSide))
            return false;
        if (pos >= text.size() || (text[pos] != 'x' && text[pos] != 'X'))
            return false;
        ++pos;
        if (!scanUnsigned(text, pos, g.height, kMaxWindowSide))
            return false;
        if (g.width <= 0 || g.height <= 0)
            return false;
        g.hasSize = true;
    }
    // Text left after the size must be a full position: both axes are required, so "100x50+10" is
    // refused.
    if (pos < text.size()) {
        for (int axis = 0; axis < 2; ++axis) {
            if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-'))
                return false;
            // The first sign picks the edge and an optional second one is the sign of the offset:
            // "--5" is measured from the right edge with x = -5.
            bool fromFar = text[pos] == '-';
            ++pos;
            int v = 0;
            bool negative = false;
            // "+-5" places a window partly off screen; X accepts it, so do we.
            if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
                negative = text[pos] == '-';
                ++pos;
            }
            // Capping v at INT_MAX keeps the negation below from overflowing.
            if (!scanUnsigned(text, pos, v, INT_MAX))
                return false;
            if (negative)
                v = -v;
            if (axis == 0) {
                g.x = v;
                g.xFromRight = fromFar;
            } else {
                g.y = v;
                g.yFromBottom = fromFar;
            }
        }
        g.hasPosition = true;
    }
    // Refuses trailing text, and also "" and "=", which give neither a size nor a position.
    if (pos != text.size() || (!g.hasSize && !g.hasPosition))
        return false;
    // out is written only here, so a failed parse leaves the caller's value alone.
    out = g;
    return true;
}

bool geometryPosition(const Geometry& g, int width, int height, int screenWidth, int screenHeight, int& x, int& y) {
    // For "100x50-10+20" on a screen 1920 wide, left is 1920 - 100 - 10 = 1810 and top is 20. The
    // 0LL widens the sum before any subtraction can overflow an int.
    long long left = g.xFromRight ? 0LL + screenWidth - width - g.x : g.x;
    long long top = g.yFromBottom ? 0LL + screenHeight - height - g.y : g.y;
    if (!windowPositionInRange(left, top))
        return false;
    x = int(left);
    y = int(top);
    return true;
}

std::string invalidGeometryWarning(const std::string& text) {
    return "invalid -geometry value '" + quoteText(text) + "' (expected WxH+X+Y), ignored";
}

void takeToolkitOptions(int& argc, char** argv, ToolkitOptions& opts, std::vector<std::string>& warnings) {
    if (argc <= 0 || !argv)
        return;
    // Slot 0, the program name, is kept. out never passes i, so the compaction cannot overwrite a
    // word not yet read.
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Takes the next word whatever it looks like, since a geometry may itself start with '-'.
        // The ++i makes the loop skip that word, which also removes it from argv. With no word
        // left, value stays as it was.
        auto valueOf = [&](const char* name, std::string& value) {
            if (i + 1 >= argc) {
                warnings.push_back(std::string("option ") + name + " needs a value");
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (std::strcmp(arg, "-display") == 0) {
            valueOf("-display", opts.display);
        } else if (std::strcmp(arg, "-geometry") == 0) {
            std::string value;
            if (valueOf("-geometry", value)) {
                Geometry g;
                if (parseGeometry(value, g)) {
                    opts.haveGeometry = true;
                    opts.geometry = g;
                    opts.geometryText = value;
                } else {
                    warnings.push_back(invalidGeometryWarning(value));
                }
            }
        } else if (std::strcmp(arg, "-vdev") == 0) {
            valueOf("-vdev", opts.vdev);
        } else if (std::strcmp(arg, "-iconic") == 0) {
            opts.iconic = true;
        } else if (std::strcmp(arg, "-direct") == 0) {
            if (opts.indirect)
                warnings.push_back("-direct overrides an earlier -indirect");
            opts.direct = true;
            opts.indirect = false;
        } else if (std::strcmp(arg, "-indirect") == 0) {
            if (opts.direct)
                warnings.push_back("-indirect overrides an earlier -direct");
            opts.indirect = true;
            opts.direct = false;
        } else if (std::strcmp(arg, "-gldebug") == 0) {
            opts.glDebug = true;
        } else if (std::strcmp(arg, "-sync") == 0) {
            opts.synchronous = true;
        } else {
            argv[out++] = argv[i];
        }
    }
    // Clears the slots freed at the end: {"prog", "-iconic", "a"} becomes {"prog", "a", null} with
    // argc 2.
    for (int i = out; i < argc; ++i)
        argv[i] = nullptr;
    argc = out;
}

}  // namespace qw
