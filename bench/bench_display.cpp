// Display benchmark of the toolkit's colour-index emulation and game mode.
//
// index: frames per second of palettelit's scene (a lit sphere and torus
//        from display lists) in a 640x480 colour-index window, against the
//        same scene lit in an RGBA window with RGBA materials. The two
//        windows take turns in short slices so drift in the machine's speed
//        falls on both alike; the figure is the median of the per-pair ratios
//        emulated / rgba.
// gamemode: milliseconds for one glutEnterGameMode + glutLeaveGameMode pair
//        with a switch to 800x600 and back, averaged over 20 pairs. The mode
//        is added to the first output when the display does not list it
//        (Xvfb keeps added modes for its lifetime).
//
// Usage: bench_display [SLICE_SECONDS [PAIRS]]  (defaults 0.5 and 8).
#include <quillwin/quillwin.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

static double nowSeconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct Scene {
    int window;
    GLuint sphere, torus;
    bool index;
};

static void reshapeScene(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50, height > 0 ? (double)width / height : 1.0, 0.5, 500);
}

static void noDisplay(void) {}

static Scene makeScene(bool index)
{
    Scene s;
    s.index = index;
    glutInitDisplayMode((index ? GLUT_INDEX : GLUT_RGBA) | GLUT_DOUBLE | GLUT_DEPTH);
    s.window = glutCreateWindow(index ? "bench index" : "bench rgba");
    glutDisplayFunc(noDisplay);
    glutReshapeFunc(reshapeScene);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    if (index) {
        for (int i = 0; i < 128; i++) {
            float c = i < 96 ? i / 95.0f : 1.0f, w = i < 96 ? 0.0f : (i - 96) / 31.0f;
            glutSetColor(i, c, w, w);
            glutSetColor(128 + i, w, w, c);
        }
    }
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40);
    s.sphere = glGenLists(1);
    glNewList(s.sphere, GL_COMPILE);
    glutSolidSphere(1.0, 30, 15);
    glEndList();
    s.torus = glGenLists(1);
    glNewList(s.torus, GL_COMPILE);
    glutSolidTorus(0.35, 0.9, 20, 40);
    glEndList();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    return s;
}

static void drawScene(const Scene& s, float yaw)
{
    static const GLint sphereIndexes[3] = {0, 95, 127}, torusIndexes[3] = {128, 223, 255};
    static const GLfloat red[4] = {0.8f, 0.1f, 0.1f, 1}, blue[4] = {0.1f, 0.1f, 0.8f, 1}, white[4] = {1, 1, 1, 1};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -6);
    glRotatef(yaw, 0, 1, 0);
    if (s.index)
        glMaterialiv(GL_FRONT_AND_BACK, GL_COLOR_INDEXES, sphereIndexes);
    else {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, red);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    }
    glPushMatrix();
    glTranslatef(-1.5f, 0, 0);
    glCallList(s.sphere);
    glPopMatrix();
    if (s.index)
        glMaterialiv(GL_FRONT_AND_BACK, GL_COLOR_INDEXES, torusIndexes);
    else
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, blue);
    glPushMatrix();
    glTranslatef(1.5f, 0, 0);
    glRotatef(90, 1, 0, 0);
    glCallList(s.torus);
    glPopMatrix();
    glutSwapBuffers();
}

// Frames per second of one slice; events are handled between frames as a
// program's loop would.
static double slice(const Scene& s, double seconds)
{
    glutSetWindow(s.window);
    int frames = 0;
    double start = nowSeconds(), end = start + seconds, now = start;
    while (now < end) {
        glutMainLoopEvent();
        glutSetWindow(s.window);
        drawScene(s, (float)frames);
        glFinish();
        frames++;
        now = nowSeconds();
    }
    return frames / (now - start);
}

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Adds an 800x600 mode to the first connected output unless it lists one.
static bool ensure800x600(void)
{
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy)
        return false;
    Window root = DefaultRootWindow(dpy);
    XRRScreenResources* res = XRRGetScreenResources(dpy, root);
    bool ok = false;
    for (int o = 0; res && o < res->noutput && !ok; o++) {
        XRROutputInfo* out = XRRGetOutputInfo(dpy, res, res->outputs[o]);
        if (!out || !out->crtc) {
            if (out)
                XRRFreeOutputInfo(out);
            continue;
        }
        for (int m = 0; m < out->nmode && !ok; m++)
            for (int i = 0; i < res->nmode; i++)
                if (res->modes[i].id == out->modes[m] && res->modes[i].width == 800 && res->modes[i].height == 600)
                    ok = true;
        if (!ok) {
            XRRModeInfo info;
            memset(&info, 0, sizeof info);
            char name[] = "800x600";
            info.width = 800;
            info.height = 600;
            info.dotClock = 40000000;
            info.hSyncStart = 840;
            info.hSyncEnd = 968;
            info.hTotal = 1056;
            info.vSyncStart = 601;
            info.vSyncEnd = 605;
            info.vTotal = 628;
            info.name = name;
            info.nameLength = (unsigned)strlen(name);
            RRMode mode = XRRCreateMode(dpy, root, &info);
            XRRAddOutputMode(dpy, res->outputs[o], mode);
            XSync(dpy, False);
            ok = mode != 0;
        }
        XRRFreeOutputInfo(out);
    }
    if (res)
        XRRFreeScreenResources(res);
    XCloseDisplay(dpy);
    return ok;
}

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    double sliceSeconds = argc > 1 ? atof(argv[1]) : 0.5;
    int pairs = argc > 2 ? atoi(argv[2]) : 8;
    if (!(sliceSeconds > 0.01 && sliceSeconds < 60) || pairs < 1 || pairs > 1000) {
        fprintf(stderr, "usage: bench_display [SLICE_SECONDS [PAIRS]]\n");
        return 2;
    }
    glutInitWindowSize(640, 480);
    glutInitWindowPosition(0, 0);
    Scene index = makeScene(true);
    glutInitWindowPosition(650, 0);
    Scene rgba = makeScene(false);
    slice(index, 0.2);  // warm up: first frames, window mapping
    slice(rgba, 0.2);
    std::vector<double> ratios;
    double sumIndex = 0, sumRgba = 0;
    for (int i = 0; i < pairs; i++) {
        double a, b;
        if (i % 2) {
            b = slice(rgba, sliceSeconds);
            a = slice(index, sliceSeconds);
        } else {
            a = slice(index, sliceSeconds);
            b = slice(rgba, sliceSeconds);
        }
        sumIndex += a;
        sumRgba += b;
        ratios.push_back(a / b);
    }
    printf("index: emulated %.1f fps, rgba %.1f fps (means of %d slices of %.2f s)\n", sumIndex / pairs,
           sumRgba / pairs, pairs, sliceSeconds);
    printf("index: emulated/rgba frames per second = %.3f\n", median(ratios));
    glutDestroyWindow(index.window);
    glutDestroyWindow(rgba.window);
    fflush(stdout);

    if (!ensure800x600()) {
        printf("gamemode: no 800x600 mode could be added; skipped\n");
        return 0;
    }
    const int entries = 20;
    glutGameModeString("800x600");
    double total = 0;
    int switched = 0;
    for (int i = 0; i < entries; i++) {
        double start = nowSeconds();
        glutEnterGameMode();
        glutDisplayFunc(noDisplay);
        switched += glutGameModeGet(GLUT_GAME_MODE_DISPLAY_CHANGED);
        glutMainLoopEvent();
        glutLeaveGameMode();
        glutMainLoopEvent();
        total += nowSeconds() - start;
    }
    printf("gamemode: %d of %d entries switched the mode\n", switched, entries);
    printf("gamemode: enter+leave ms = %.1f\n", 1000.0 * total / entries);
    return 0;
}
