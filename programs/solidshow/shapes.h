// solidshow's shapes in the order the keys step through them, the
// parameters they are drawn with, the view flags, and the keys that change
// them. All of it is file-level state read by the display.
#ifndef SOLIDSHOW_SHAPES_H
#define SOLIDSHOW_SHAPES_H

// Which parameters a shape takes; the overlay shows the matching lines.
enum ParamKind {
    PARAM_NONE = 0,
    PARAM_SIZE = 1,
    PARAM_SCALE = 2,
    PARAM_TORUS = 4,
    PARAM_SPHERE = 8,
    PARAM_CONE = 16,
    PARAM_CYLINDER = 32,
};

struct ShapeEntry {
    const char *name;
    void (*drawSolid)(void);
    void (*drawWire)(void);
    ParamKind kind;
};

#define NUM_SHAPES 15
// The cuboctahedron is drawn in immediate mode, which does not feed the
// shader's attributes: it is never current while the shader is on.
#define CUBOCTAHEDRON_INDEX 14

extern const ShapeEntry shapeTable[NUM_SHAPES];

extern int shapeIndex;
extern int slices;
extern int stacks;
extern int depth;
extern double innerRadius;
extern double outerRadius;
extern double spongeOffset[3];

extern bool showInfo;
extern bool perspective;
extern bool rotateTwoAxes;
extern bool useShader;
extern bool flatShading;
extern bool visualizeNormals;

void keyboard(unsigned char key, int x, int y);
void special(int key, int x, int y);

#endif
