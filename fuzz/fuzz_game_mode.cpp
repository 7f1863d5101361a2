// Game-mode strings "WxH:BPP@HZ": what parses has no negative part other
// than "not given".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/game_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    qw::GameModeRequest r;
    if (!qw::parseGameModeString(text, r))
        return 0;
    for (int v : {r.width, r.height, r.bitsPerPixel, r.refreshRate})
        if (v < -1)
            std::abort();
    return 0;
}
