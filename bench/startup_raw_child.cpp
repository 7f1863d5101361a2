// bench_startup's baseline: the same window and frame by hand with Xlib and
// GLX, drawn once its first Expose has come.
#include <GL/gl.h>

#include "raw_glx_window.h"
#include "startup_child.h"

int main(void)
{
    RawGlxWindow raw;
    if (!openRawGlxWindow("startup_raw_child", "startup raw", 0, 0, STARTUP_WIDTH, STARTUP_HEIGHT,
                          ExposureMask | StructureNotifyMask, &raw))
        return 1;
    Display *dpy = raw.dpy;
    Window win = raw.win;
    GLXContext ctx = raw.ctx;
    mapRawGlxWindow(&raw, Expose);
    glXMakeCurrent(dpy, win, ctx);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glFinish();
    reportFirstFrame();
    return 0;
}
