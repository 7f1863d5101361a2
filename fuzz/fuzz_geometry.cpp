// -geometry values: parsed, and placed on screens of any size, never
// outside the limits the toolkit promises.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/options.h"
#include "core/window_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    // The first bytes pick the screen size and the size before -geometry.
    uint16_t screen[2], initial[2];
    std::memcpy(screen, data, 4);
    std::memcpy(initial, data + 4, 4);
    std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
    qw::Geometry g;
    if (!qw::parseGeometry(text, g))
        return 0;
    if (!g.hasSize && !g.hasPosition)
        std::abort();
    if (g.hasSize && !qw::windowSizeInRange(g.width, g.height))
        std::abort();
    int width = g.hasSize ? g.width : 1 + initial[0] % qw::kMaxWindowSide;
    int height = g.hasSize ? g.height : 1 + initial[1] % qw::kMaxWindowSide;
    int x = 0, y = 0;
    if (qw::geometryPosition(g, width, height, screen[0], screen[1], x, y) && !qw::windowPositionInRange(x, y))
        std::abort();
    return 0;
}
