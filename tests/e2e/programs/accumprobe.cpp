// An accumulation-buffer window: averages a red and a blue frame, reports the
// accumulation bits both ways of asking, and logs keys and clicks, so that a
// test can drive it through a device stream and read its picture.
#include <quillwin/quillwin.h>

#include <cstdio>
#include <cstdlib>

static void display(void) {
    glClearAccum(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_ACCUM_BUFFER_BIT);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glAccum(GL_ACCUM, 0.5f);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glAccum(GL_ACCUM, 0.5f);
    glAccum(GL_RETURN, 1.0f);
    glutSwapBuffers();
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    std::printf("drawn accum bits %d %d error 0x%x\n", int(bits), glutGet(GLUT_WINDOW_ACCUM_RED_SIZE),
                unsigned(glGetError()));
}

static void keyboard(unsigned char key, int x, int y) {
    std::printf("key %d at %d %d mods %d\n", key, x, y, glutGetModifiers());
    if (key == 27)
        std::exit(0);
}

static void mouse(int button, int state, int x, int y) { std::printf("mouse %d %d at %d %d\n", button, state, x, y); }

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_ACCUM);
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(200, 100);
    glutCreateWindow("accumprobe");
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMainLoop();
    return 0;
}
