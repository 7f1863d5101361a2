// The loop benchmarks' GL work, the same on every side: ten chaos-game
// points of the Koch curve per display, in black on a white window cleared
// only after a change of view.
#pragma once

void setLoopView(int width, int height);
void drawLoopFrame(void);
