/*
 * Keeps three stacks of column-major 4x4 matrices in ordinary memory. setMatrixMode selects the
 * stack that later calls change, while currentMatrix and normalMatrix3x3 take a mode of their own
 * and leave that selection alone. The translate, scale, rotate and projection functions fill a
 * local matrix and pass it to multiplyMatrix, which combines it with the top entry. The state is
 * static, so the whole program shares one set, and the returned pointers lead into it.
 */
#include "matrix_stack.h"

#include <math.h>
#include <string.h>

#include <GL/gl.h>

#define STACK_COUNT 3
#define STACK_ENTRIES 32

static const float identity[16] = {
    1.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 1.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 1.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 1.0f,
};

// Only the bottom entry of each stack needs a starting value; pushMatrix fills a higher one before
// it becomes the top.
static float stacks[STACK_COUNT][STACK_ENTRIES][16] = {
    {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
};
static int depths[STACK_COUNT];
static int currentStack = 0;
static float normalMatrix[9];

static int stackIndex(int mode)
{
    // GL_MODELVIEW, GL_PROJECTION and GL_TEXTURE are consecutive values, giving 0, 1 and 2. Any
    // other mode falls back to the modelview stack.
    int index = mode - GL_MODELVIEW;
    return index >= 0 && index < STACK_COUNT ? index : 0;
}

static float *top(int stack)
{
    return stacks[stack][depths[stack]];
}

void setMatrixMode(int mode)
{
    currentStack = stackIndex(mode);
}

void pushMatrix(void)
{
    int depth = depths[currentStack];
    // The deepest index is 31, and a push on a full stack is ignored, so callers must not nest
    // more than 31 pushes.
    if (depth + 1 >= STACK_ENTRIES)
        return;
    memcpy(stacks[currentStack][depth + 1], stacks[currentStack][depth], sizeof identity);
    depths[currentStack] = depth + 1;
}

void popMatrix(void)
{
    // The bottom entry stays, so an extra pop does nothing and top() remains valid.
    if (depths[currentStack] > 0)
        depths[currentStack]--;
}

void loadIdentityMatrix(void)
{
    loadMatrix(identity);
}

// m must not be the top entry itself, such as a pointer from currentMatrix, because memcpy needs
// separate memory.
void loadMatrix(const float m[16])
{
    memcpy(top(currentStack), m, sizeof identity);
}

void multiplyMatrix(const float m[16])
{
    float *t = top(currentStack);
    // Each entry of t feeds four results, so writing in place would spoil values still to be read.
    float result[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result[4 * i + j] = t[4 * i + 0] * m[j] + t[4 * i + 1] * m[4 + j] +
                                t[4 * i + 2] * m[8 + j] + t[4 * i + 3] * m[12 + j];
    memcpy(t, result, sizeof result);
}

void translateMatrix(float x, float y, float z)
{
    float m[16];
    memcpy(m, identity, sizeof m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
    multiplyMatrix(m);
}

// Takes degrees and an axis that must already have unit length. 90 degrees about z gives m[1] = 1
// and m[4] = -1, which carries the x axis onto y.
void rotateMatrix(float angle, float x, float y, float z)
{
    float rad = angle * 3.1415927f / 180.0f;
    float s = (float)sin((double)rad);
    float c = (float)cos((double)rad);
    float m[16];
    memcpy(m, identity, sizeof m);
    m[0] = x * x + c * (1 - x * x);
    m[1] = x * y * (1 - c) + z * s;
    m[2] = x * z * (1 - c) - y * s;
    m[4] = x * y * (1 - c) - z * s;
    m[5] = y * y + c * (1 - y * y);
    m[6] = y * z * (1 - c) + x * s;
    m[8] = x * z * (1 - c) + y * s;
    m[9] = y * z * (1 - c) - x * s;
    m[10] = z * z + c * (1 - z * z);
    multiplyMatrix(m);
}

void scaleMatrix(float x, float y, float z)
{
    float m[16];
    memcpy(m, identity, sizeof m);
    m[0] = x;
    m[5] = y;
    m[10] = z;
    multiplyMatrix(m);
}

void orthoMatrix(float left, float right, float bottom, float top, float nearValue, float farValue)
{
    float m[16];
    memcpy(m, identity, sizeof m);
    // The parameter top hides the function top() here. Opposite edges must differ: left 0 and
    // right 640 give a scale of 2/640 and an offset of -1, so x runs from -1 to 1.
    m[0] = 2 / (right - left);
    m[5] = 2 / (top - bottom);
    m[10] = -2 / (farValue - nearValue);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(farValue + nearValue) / (farValue - nearValue);
    multiplyMatrix(m);
}

void frustumMatrix(float left, float right, float bottom, float top, float nearValue, float farValue)
{
    float m[16];
    memcpy(m, identity, sizeof m);
    m[0] = 2 * nearValue / (right - left);
    m[5] = 2 * nearValue / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(farValue + nearValue) / (farValue - nearValue);
    // Copies -z into w, so the later division by w makes distant things smaller.
    m[11] = -1;
    m[14] = -2 * farValue * nearValue / (farValue - nearValue);
    m[15] = 0;
    multiplyMatrix(m);
}

void perspectiveMatrix(float fovy, float aspect, float nearValue, float farValue)
{
    float rad = fovy * 3.1415927f / 180.0f;
    // Half the angle, in degrees on entry, gives the upper edge at the near plane: fovy 90 and
    // near 1 give ymax 1.
    float ymax = (float)(tan((double)rad * 0.5) * nearValue);
    frustumMatrix(-aspect * ymax, aspect * ymax, -ymax, ymax, nearValue, farValue);
}

// Returns a pointer into the stack, not a copy, so later changes to that entry show through it.
const float *currentMatrix(int mode)
{
    return top(stackIndex(mode));
}

// Computes the inverse transpose of the upper-left 3x3 block as cofactors over the determinant,
// which keeps normals perpendicular under uneven scaling: a scale of (2, 1, 1) gives a diagonal of
// 0.5, 1, 1. The next successful call, for whatever mode, overwrites the returned buffer.
const float *normalMatrix3x3(int mode)
{
    const float *a = top(stackIndex(mode));
    float det = a[0] * (a[5] * a[10] - a[9] * a[6]) - a[1] * (a[4] * a[10] - a[6] * a[8]) +
                a[2] * (a[4] * a[9] - a[5] * a[8]);
    float inv = 1 / det;
    // A block too close to singular for single precision would fill the
    // buffer with infinities; keep the last good matrix instead.
    if (det == 0 || !isfinite(inv))
        return normalMatrix;
    normalMatrix[0] = (a[5] * a[10] - a[9] * a[6]) * inv;
    normalMatrix[1] = -(a[4] * a[10] - a[6] * a[8]) * inv;
    normalMatrix[2] = (a[4] * a[9] - a[8] * a[5]) * inv;
    normalMatrix[3] = -(a[1] * a[10] - a[2] * a[9]) * inv;
    normalMatrix[4] = (a[0] * a[10] - a[2] * a[8]) * inv;
    normalMatrix[5] = -(a[0] * a[9] - a[8] * a[1]) * inv;
    normalMatrix[6] = (a[1] * a[6] - a[2] * a[5]) * inv;
    normalMatrix[7] = -(a[0] * a[6] - a[4] * a[2]) * inv;
    normalMatrix[8] = (a[0] * a[5] - a[4] * a[1]) * inv;
    return normalMatrix;
}
