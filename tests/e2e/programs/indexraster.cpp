// indexraster: raster drawing in a colour-index window, one pixel per unit
// with the origin at the bottom left. Text in the index current at
// glRasterPos (a later glIndex must not change it), a solid glBitmap, an
// index image through shift, offset and the I_TO_I map at 10x zoom, a
// glCopyPixels of that image, and a rectangle drawn after all of them. An
// RGBA window beside it draws a bitmap and an image in their own colours.
#include <quillwin/quillwin.h>

#include <stdio.h>
#include <string.h>

// 16x16 bits, each row padded to the default 4-byte alignment.
static GLubyte solid[16 * 4];

static void pixelProjection(void)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, glutGet(GLUT_WINDOW_WIDTH), 0, glutGet(GLUT_WINDOW_HEIGHT), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

static void drawIndex(void)
{
    // Indexes 1..4 become 5, 7, 9, 11 and then 20..23 through the map.
    static const GLubyte image[2][4] = {{1, 2, 3, 4}, {4, 3, 2, 1}};
    GLfloat itoi[16] = {0};
    itoi[5] = 20;
    itoi[7] = 21;
    itoi[9] = 22;
    itoi[11] = 23;

    pixelProjection();
    glClear(GL_COLOR_BUFFER_BIT);

    glIndexi(4);
    glRasterPos2i(10, 100);
    glIndexi(5);
    glutBitmapString(GLUT_BITMAP_9_BY_15, (const unsigned char *)"HI");

    glIndexi(6);
    glRasterPos2i(160, 10);
    glBitmap(16, 16, 0, 0, 0, 0, solid);

    glPixelTransferi(GL_INDEX_SHIFT, 1);
    glPixelTransferi(GL_INDEX_OFFSET, 3);
    glPixelMapfv(GL_PIXEL_MAP_I_TO_I, 16, itoi);
    glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
    glPixelZoom(10, 10);
    glRasterPos2i(10, 10);
    glDrawPixels(4, 2, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, image);
    glPixelZoom(1, 1);

    glRasterPos2i(60, 40);
    glCopyPixels(10, 10, 40, 20, GL_COLOR);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glPixelTransferi(GL_INDEX_SHIFT, 0);
    glPixelTransferi(GL_INDEX_OFFSET, 0);

    glIndexi(8);
    glRectf(160, 60, 200, 100);
    glutSwapBuffers();
}

static void drawRgba(void)
{
    static const GLubyte green[4][3] = {{0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {0, 255, 0}};
    pixelProjection();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0, 0);
    glRasterPos2i(10, 10);
    glBitmap(16, 16, 0, 0, 0, 0, solid);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(10, 10);
    glRasterPos2i(40, 10);
    glDrawPixels(2, 2, GL_RGB, GL_UNSIGNED_BYTE, green);
    glPixelZoom(1, 1);
    glutSwapBuffers();
}

int main(int argc, char **argv)
{
    memset(solid, 0xff, sizeof solid);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_INDEX | GLUT_DOUBLE);
    glutInitWindowSize(240, 120);
    glutInitWindowPosition(20, 20);
    glutCreateWindow("indexraster index");
    glutDisplayFunc(drawIndex);
    glutSetColor(1, 0.25f, 0.25f, 0.25f);
    glutSetColor(4, 1, 0, 0);
    glutSetColor(5, 1, 0, 1);
    glutSetColor(6, 0, 1, 1);
    glutSetColor(8, 1, 1, 1);
    glutSetColor(20, 1, 0, 0);
    glutSetColor(21, 0, 1, 0);
    glutSetColor(22, 0, 0, 1);
    glutSetColor(23, 1, 1, 0);
    glClearIndex(1);

    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowPosition(300, 20);
    glutCreateWindow("indexraster rgba");
    glutDisplayFunc(drawRgba);
    printf("ready\n");
    fflush(stdout);
    glutMainLoop();
    return 0;
}
