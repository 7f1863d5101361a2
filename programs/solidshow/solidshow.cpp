// solidshow: the toolkit's solids, one at a time, solid above and wire below,
// turning with time, drawn fixed-function or through a lighting shader.
#include <stdarg.h>
#include <stdio.h>

#include <quillwin/quillwin.h>

#include "gl_errors.h"
#include "matrix_stack.h"
#include "shader_pipeline.h"
#include "shapes.h"

// Set by reshape and read by both projection paths: 800 x 600 gives 1.333.
static float aspectRatio = 1.0f;
static char textBuffer[256];

static void reshape(int width, int height)
{
    // A window of no height (minimised) keeps the last aspect.
    if (height > 0)
        aspectRatio = (float)width / (float)height;
    glViewport(0, 0, width, height);
}

// One line of text at a character cell counted from the top-left corner.
static void overlayPrintf(int row, int col, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters plus the terminator. The buffer is reused by each line,
    // so its text has to be drawn before the next call.
    vsnprintf(textBuffer, sizeof textBuffer, format, args);
    va_end(args);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Expects modelview to be the current matrix mode on entry, and leaves it so. Both matrices
    // are saved, so the overlay does not disturb what the scene set up.
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel with the origin at the bottom left, which is why the row is subtracted
    // from the height below.
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);

    int h = glutBitmapHeight(GLUT_BITMAP_9_BY_15);
    int w = glutBitmapWidth(GLUT_BITMAP_9_BY_15, ' ');
    // The position is the text's baseline. With a viewport 600 high and a 15-pixel font, row 1
    // sits at 585 and row 2 at 570; row 0 would put the letters above the window. A line whose
    // start falls outside the viewport is not drawn at all.
    glRasterPos2i(col * w, viewport[3] - row * h);
    glutBitmapString(GLUT_BITMAP_9_BY_15, (const unsigned char *)textBuffer);

    // Popped while projection is still the current mode, then modelview: glPopMatrix acts on the
    // current mode's stack.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Advances the caller's row by the lines it prints, so what follows closes up or moves down. The
// overlay arrives with row 5: a torus uses 5 and 6 and the projection line goes to 7, while a
// tetrahedron leaves it at 5.
static void drawParamLines(int *row)
{
    switch (shapeTable[shapeIndex].kind) {
    case PARAM_NONE:
        break;
    case PARAM_SIZE:
        overlayPrintf((*row)++, 1, "Size  Up  Down : %f", outerRadius);
        break;
    case PARAM_SCALE:
        overlayPrintf((*row)++, 1, "Scale  Up  Down : %f", outerRadius);
        break;
    case PARAM_TORUS:
        overlayPrintf((*row)++, 1, "Inner radius Left Right: %f", innerRadius);
        overlayPrintf((*row)++, 1, "Outer radius  Up  Down : %f", outerRadius);
        break;
    case PARAM_SPHERE:
        overlayPrintf((*row)++, 1, "Radius  Up  Down : %f", outerRadius);
        break;
    case PARAM_CONE:
        overlayPrintf((*row)++, 1, "Base   Left Right: %f", innerRadius);
        overlayPrintf((*row)++, 1, "Height  Up  Down : %f", outerRadius);
        break;
    case PARAM_CYLINDER:
        overlayPrintf((*row)++, 1, "Radius Left Right: %f", innerRadius);
        overlayPrintf((*row)++, 1, "Height  Up  Down : %f", outerRadius);
        break;
    }
}

static void drawInfoOverlay(void)
{
    int row = 1;
    overlayPrintf(row++, 1, "Shape PgUp PgDn: %s", shapeTable[shapeIndex].name);
    overlayPrintf(row++, 1, "Slices +-: %d   Stacks <>: %d", slices, stacks);
    overlayPrintf(row++, 1, "nSides +-: %d   nRings <>: %d", slices, stacks);
    overlayPrintf(row++, 1, "Depth  (): %d", depth);
    drawParamLines(&row);
    overlayPrintf(row++, 1, perspective ? "Perspective projection (p)" : "Orthographic projection (p)");
    if (useShader) {
        overlayPrintf(row++, 1, "Using shader (s)");
    } else {
        overlayPrintf(row++, 1, "Using fixed function pipeline (s)");
        overlayPrintf(row++, 1, flatShading ? "Flat shading (f)" : "Smooth shading (f)");
    }
    overlayPrintf(row++, 1, rotateTwoAxes ? "2D rotation (r)" : "1D rotation (r)");
    overlayPrintf(row++, 1, "visualizing normals: %i (n)", visualizeNormals ? 1 : 0);
}

// Draws the same shape twice with the same turn, solid above and wire below. The GL multiplies
// from the right, so the calls read translate, X, Z, but a vertex is turned about Z first and
// moved last.
static void drawFixedFunction(double angleX, double angleZ)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The two projections agree at the shapes' distance: a half height of 1 at the near plane 2
    // grows to 3 at distance 6, the half height of the orthographic box. Switching therefore keeps
    // the shapes about the same size.
    if (perspective)
        glFrustum(-aspectRatio, aspectRatio, -1.0, 1.0, 2.0, 100.0);
    else
        glOrtho(-aspectRatio * 3, aspectRatio * 3, -3.0, 3.0, 2.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_LIGHTING);
    glColor3d(1, 0, 0);

    glPushMatrix();
    glTranslated(0, 1.2, -6);
    glRotated(angleX, 1, 0, 0);
    glRotated(angleZ, 0, 0, 1);
    shapeTable[shapeIndex].drawSolid();
    glPopMatrix();

    glPushMatrix();
    glTranslated(0, -1.2, -6);
    glRotated(angleX, 1, 0, 0);
    glRotated(angleZ, 0, 0, 1);
    shapeTable[shapeIndex].drawWire();
    glPopMatrix();

    // Off before the overlay, whose text would otherwise be lit instead of taking the plain dark
    // blue set next.
    glDisable(GL_LIGHTING);
    glColor3d(0.1, 0.1, 0.4);
}

// The matrix module multiplies from the left: rotations first, translation last.
static void drawThroughShader(float angleX, float angleZ, float offsetY, void (*draw)(void))
{
    // The push keeps the identity underneath for the second shape; without the pop, its turn and
    // offset would pile onto the first's.
    pushMatrix();
    rotateMatrix(angleZ, 0, 0, 1);
    rotateMatrix(angleX, 1, 0, 0);
    translateMatrix(0, offsetY, -6);
    // Uploaded once the matrix is complete and before the draw, which uses whatever the uniforms
    // hold at that time. The normal matrix comes from a shared buffer, but glUniform reads the
    // values during the call.
    gl_UniformMatrix4fv(modelLocation, 1, GL_FALSE, currentMatrix(GL_MODELVIEW));
    gl_UniformMatrix3fv(normalMatrixLocation, 1, GL_FALSE, normalMatrix3x3(GL_MODELVIEW));
    draw();
    popMatrix();
}

static void drawWithShader(float angleX, float angleZ)
{
    // Has to come before the uploads, since glUniform writes to the program in use.
    gl_UseProgram(shaderProgram);
    // Makes the toolkit's solids send positions and normals to the shader's attributes; the -1
    // calls at the end undo this, so later fixed-function frames get their vertices the usual way.
    glutSetVertexAttribCoord3(coordLocation);
    glutSetVertexAttribNormal(normalLocation);

    setMatrixMode(GL_PROJECTION);
    loadIdentityMatrix();
    if (perspective)
        frustumMatrix(-aspectRatio, aspectRatio, -1, 1, 2, 100);
    else
        orthoMatrix(-aspectRatio * 3, aspectRatio * 3, -3, 3, 2, 100);
    gl_UniformMatrix4fv(projectionLocation, 1, GL_FALSE, currentMatrix(GL_PROJECTION));

    setMatrixMode(GL_MODELVIEW);
    loadIdentityMatrix();
    drawThroughShader(angleX, angleZ, 1.2f, shapeTable[shapeIndex].drawSolid);
    drawThroughShader(angleX, angleZ, -1.2f, shapeTable[shapeIndex].drawWire);

    gl_UseProgram(0);
    glutSetVertexAttribCoord3(-1);
    glutSetVertexAttribNormal(-1);
    reportGlErrors("display");
}

static void display(void)
{
    // Milliseconds to seconds. Angles come from the clock, not from a frame count, so the speed
    // does not depend on the frame rate.
    double t = glutGet(GLUT_ELAPSED_TIME) * 0.001;
    double angleZ = t * 89;
    // At t = 2, Z stands at 178 degrees and X at 134 with both axes turning; otherwise X stays
    // tilted at 67.
    double angleX = (rotateTwoAxes ? t : 1.0) * 67;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSetOption(GLUT_GEOMETRY_VISUALIZE_NORMALS, visualizeNormals);
    glShadeModel(flatShading ? GL_FLAT : GL_SMOOTH);

    // The program is built in the first frame that wants it. initShader leaves the status
    // non-zero, so the same frame goes on to draw with it and later frames skip the build.
    if (useShader && shaderStatus == 0)
        initShader();
    if (useShader && shaderStatus != 0)
        drawWithShader((float)angleX, (float)angleZ);
    else
        drawFixedFunction(angleX, angleZ);

    // With the overlay off, a line goes to standard output on each frame instead.
    if (showInfo)
        drawInfoOverlay();
    else
        printf("Shape %d slides %d stacks %d\n", shapeIndex, slices, stacks);

    glutSwapBuffers();
}

static void idle(void)
{
    // Asks for another frame whenever nothing else is pending, which keeps the shapes turning and
    // makes the special keys take effect.
    glutPostRedisplay();
}

int main(int argc, char **argv)
{
    // Output reaches a pipe line by line, so a signal loses none of it.
    setvbuf(stdout, NULL, _IOLBF, 0);

    // Size and position are set before glutInit so that a -geometry option on the command line can
    // override them.
    glutInitWindowSize(800, 600);
    glutInitWindowPosition(40, 40);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);
    // Creates the GL context; the gl calls below and the entry point lookup need it.
    glutCreateWindow("Quillwin Shapes");

    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutIdleFunc(idle);
    // Closing the window ends the loop, not the process: main returns 0.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);

    glClearColor(1, 1, 1, 1);
    glEnable(GL_CULL_FACE);
    // Culling assumes counter-clockwise fronts, so a shape wound the other way must switch
    // glFrontFace while it draws.
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);

    // Set under the identity modelview: the light stays put relative to the eye.
    const GLfloat lightAmbient[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat lightDiffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat lightSpecular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    // A w of 0 makes this a direction, not a place. The fragment shader holds the same light as
    // constants, so change both together to keep the two modes looking alike.
    const GLfloat lightPosition[] = {2.0f, 5.0f, 5.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);

    // Colour material keeps its default (ambient and diffuse, both faces),
    // so the current colour paints the lit shapes.
    const GLfloat materialAmbient[] = {0.7f, 0.7f, 0.7f, 1.0f};
    const GLfloat materialDiffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat materialSpecular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat materialShininess[] = {100.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
    // Colour material does not track specular or shininess, so these set the white highlight; the
    // shader's material repeats the values.
    glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
    glMaterialfv(GL_FRONT, GL_SHININESS, materialShininess);

    // After the window and before the loop, since the first frame may already call initShader.
    loadShaderEntryPoints();
    glutMainLoop();
    return 0;
}
