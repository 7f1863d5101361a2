// failhook: takes over the toolkit's fatal-error reporting with a handler of
// its own, then provokes an error by asking for a window before glutInit.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <quillwin/quillwin.h>

static void myError(const char *format, va_list args)
{
    fprintf(stderr, "myError: Entering user defined error handler\n");
    fprintf(stderr, "myError:");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    fprintf(stderr, "myError: Calling glutExit()\n");
    glutExit();
    fprintf(stderr, "myError: Exit-ing handler routine\n");
    exit(1);
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    glutInitErrorFunc(myError);
    glutCreateWindow("error test");

    // Reached only if the toolkit let the early window request pass.
    glutInit(&argc, argv);
    glutMainLoop();
    return 0;
}
