// Game-mode strings: "WxH:BPP@HZ", each part optional ("800x600", ":32", "@60").
#pragma once

#include <string>

namespace qw {

struct GameModeRequest {
    int width = -1, height = -1;   // -1: the screen's
    int bitsPerPixel = -1;
    int refreshRate = -1;
};

// False for text that is not of that form.
bool parseGameModeString(const std::string& text, GameModeRequest& out);

}  // namespace qw
