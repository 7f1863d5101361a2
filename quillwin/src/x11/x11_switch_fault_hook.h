// Test hook: with QW_TEST_REFUSE_SCREEN_SIZE set, a game-mode switch that
// resizes the screen asks for a size the server refuses, after the CRTC has
// taken the new mode. No server the tests run offers a refusal at that
// step of its own; Xwayland's (it cannot resize) is avoided on purpose.
#pragma once

namespace qw::x11 {

bool screenSizeRefusedForTest();

}  // namespace qw::x11
