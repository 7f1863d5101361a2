// shorticon: a window whose program exports a GLUT_ICON too short for the
// size it names (2x2 with three pixels). Escape ends it.
#include <quillwin/quillwin.h>

#include <stdint.h>
#include <stdlib.h>

extern "C" const uint32_t GLUT_ICON[5] = {2, 2, 0xffff0000u, 0xff00ff00u, 0xff0000ffu};

static void display(void)
{
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}

static void keyboard(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    if (key == 27)
        exit(0);
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutCreateWindow("shorticon");
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutCreateWindow("shorticon two");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
