// Drawing stroke text in the current window's context.
#pragma once

#include <cstddef>

#include "core/state.h"
#include "fonts/stroke_font.h"

namespace qw {

// Draws `length` bytes of text as line strips from the modelview origin and
// translates the modelview to where the pen ends (back to x 0 and one line
// down at each newline). Fixed-function, or through the generic coordinate
// attribute when one is named; a core profile, which has no modelview, draws
// the text from the origin and moves nothing. Leaves bindings, arrays and the
// matrix mode as found.
void drawStrokeText(Window& window, const StrokeFont& font, const unsigned char* text, size_t length,
                    const char* caller);

}  // namespace qw
