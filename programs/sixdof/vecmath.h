// Small value types for the cube's orientation: a vector, a quaternion and a
// 4x4 matrix in OpenGL's column-major layout. Everything is passed by value.
#pragma once

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// Built scalar first, stored scalar last (x, y, z, w).
struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float w = 1.0f;

    Quaternion() = default;
    Quaternion(float w_, float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Given row by row, stored column by column (element 4 * column + row), so
// m can go straight to glMultMatrixf.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Matrix4() = default;
    Matrix4(float r0c0, float r0c1, float r0c2, float r0c3,
            float r1c0, float r1c1, float r1c2, float r1c3,
            float r2c0, float r2c1, float r2c2, float r2c3,
            float r3c0, float r3c1, float r3c2, float r3c3)
        : m{r0c0, r1c0, r2c0, r3c0,
            r0c1, r1c1, r2c1, r3c1,
            r0c2, r1c2, r2c2, r3c2,
            r0c3, r1c3, r2c3, r3c3} {}
};

float dotProduct(Vector3 a, Vector3 b);

// The Hamilton product p * q.
Quaternion quaternionMultiply(Quaternion p, Quaternion q);

// The transpose of q's usual rotation matrix (the rotation of q's conjugate):
// with it, device rotations and translations agree in their axes.
Matrix4 quaternionToMatrix(Quaternion q);

// q * r, where r turns by angle radians about (ax, ay, az). The axis must
// already be of unit length; it is not normalised here.
Quaternion quaternionRotate(Quaternion q, float angle, float ax, float ay, float az);
