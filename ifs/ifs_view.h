// Perspective view of the IFS viewers, panned and zoomed by multiplying onto
// the model-view matrix. pan_x, pan_y and pan_scale record what has been
// applied since the last reset, so the zoom can be centred and a pan step
// kept the same size on screen at every zoom.
#ifndef QW_IFS_VIEW_H
#define QW_IFS_VIEW_H

extern double pan_x;
extern double pan_y;
extern double pan_scale;

// Model-view back to the unzoomed view of the fractal in the plane z = -5.
void resetView(void);

// Viewport and projection for a window of this size, then resetView().
void reshapeView(int width, int height);

// Zoom by factor k about the centre of the window; pan_scale is the caller's.
void zoomView(double k);

// Arrow keys pan, Page Up and Page Down zoom. Returns 1 when key was one of
// these six, 0 for any other key (nothing done).
int viewSpecialKey(int key);

#endif
