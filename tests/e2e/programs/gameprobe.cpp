// gameprobe: enters, replaces and leaves game mode step by step, printing
// what glutGameModeGet says at each step and waiting for a line on standard
// input before the next, so a test can look at the display in between.
// The last step (argv[1]) is the way out: "loop" runs glutMainLoop in game
// mode (for signals), "busy" does so with an idle callback that takes 20 s,
// "leftbusy" leaves game mode first, "exit" calls exit(3) in game mode,
// "glutexit" calls glutExit after one more line and then waits for standard
// input to close.
#include <quillwin/quillwin.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void display(void)
{
    glClearColor(0, 0.5f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

// A callback that runs long (a signal meanwhile must not wait for it).
static void busy(void)
{
    printf("busy\n");
    fflush(stdout);
    struct timespec start, now, pause = {0, 10000000};
    clock_gettime(CLOCK_MONOTONIC, &start);
    do {
        nanosleep(&pause, NULL);
        clock_gettime(CLOCK_MONOTONIC, &now);
    } while (now.tv_sec - start.tv_sec < 20);
}

static void report(const char* step)
{
    printf("%s: active %d possible %d changed %d size %dx%d depth %d rate %d\n", step,
           glutGameModeGet(GLUT_GAME_MODE_ACTIVE), glutGameModeGet(GLUT_GAME_MODE_POSSIBLE),
           glutGameModeGet(GLUT_GAME_MODE_DISPLAY_CHANGED), glutGameModeGet(GLUT_GAME_MODE_WIDTH),
           glutGameModeGet(GLUT_GAME_MODE_HEIGHT), glutGameModeGet(GLUT_GAME_MODE_PIXEL_DEPTH),
           glutGameModeGet(GLUT_GAME_MODE_REFRESH_RATE));
    fflush(stdout);
}

static int exited;  // glutExit has been called: no more loop passes

// The loop keeps running meanwhile: a compositor shows a window full screen
// only once its client has answered the configure events that say so.
static void waitLine(void)
{
    struct pollfd in = {0, POLLIN, 0};
    while (!exited && poll(&in, 1, 10) == 0)
        glutMainLoopEvent();
    char line[64];
    if (!fgets(line, sizeof line, stdin))
        exit(0);
}

static int enter(const char* mode)
{
    glutGameModeString(mode);
    int id = glutEnterGameMode();
    if (id)
        glutDisplayFunc(display);
    for (int i = 0; i < 20; i++)
        glutMainLoopEvent();
    return id;
}

int main(int argc, char** argv)
{
    // Unbuffered, so a line read leaves no other behind the poll's back.
    setvbuf(stdin, NULL, _IONBF, 0);
    glutInit(&argc, argv);
    const char* way = argc > 1 ? argv[1] : "exit";
    glutCreateWindow("gameprobe");
    glutDisplayFunc(display);

    printf("unreadable: %d\n", enter("no mode at all"));
    report("before");
    waitLine();

    int game = enter("800x600");
    report("800x600");
    waitLine();

    glutDestroyWindow(game);
    report("destroyed");
    waitLine();

    enter("640x480@60");
    report("640x480");
    waitLine();
    enter("1280x1024");  // replaces it: the desktop's size, a mode without timings
    report("1280x1024");
    waitLine();
    enter("640x480:37");  // no match: the desktop's mode, switched back
    report("640x480:37");
    waitLine();
    enter("640x480@60");
    enter("800x600:37");  // no match while switched: the desktop's mode again
    report("800x600:37");
    waitLine();

    enter("800x600");
    report("again");
    if (strcmp(way, "leftbusy") == 0)
        glutLeaveGameMode();
    if (strcmp(way, "busy") == 0 || strcmp(way, "leftbusy") == 0)
        glutIdleFunc(busy);
    if (strcmp(way, "loop") == 0 || strcmp(way, "busy") == 0 || strcmp(way, "leftbusy") == 0) {
        glutMainLoop();
    } else if (strcmp(way, "glutexit") == 0) {
        waitLine();
        glutExit();
        exited = 1;
        printf("left\n");
        fflush(stdout);
        waitLine();
    } else {
        exit(3);
    }
    return 0;
}
