// exitprobe: ends with status 3 before opening any window, for tests of tools
// that must notice a program that never shows one.
#include <cstdlib>

#include <quillwin/quillwin.h>

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    return 3;
}
