/*
 * Does the arithmetic for an orientation that is turned in small steps: quaternionRotate builds a
 * quaternion from angle and axis and multiplies it on, and quaternionToMatrix expands the result
 * for drawing.
 */
#include "vecmath.h"

#include <cmath>

float dotProduct(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Quaternion quaternionMultiply(Quaternion p, Quaternion q)
{
    float d = dotProduct(Vector3(p.x, p.y, p.z), Vector3(q.x, q.y, q.z));
    Quaternion r;
    r.w = p.w * q.w - d;
    r.x = q.x * p.w + p.x * q.w + (p.y * q.z - p.z * q.y);
    r.y = q.y * p.w + p.y * q.w + (p.z * q.x - p.x * q.z);
    r.z = q.z * p.w + p.z * q.w + (p.x * q.y - p.y * q.x);
    return r;
}

Matrix4 quaternionToMatrix(Quaternion q)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    // These entries describe a pure rotation only while q has unit length.
    return Matrix4(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y, 0,
                   2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x, 0,
                   2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y, 0,
                   0, 0, 0, 1);
}

Quaternion quaternionRotate(Quaternion q, float angle, float ax, float ay, float az)
{
    // A quaternion stores half the angle: a turn of pi gives c = 0 and s = 1, leaving just the
    // axis.
    float h = angle * 0.5f;
    float s = std::sin(h);
    float c = std::cos(h);
    return quaternionMultiply(q, Quaternion(c, ax * s, ay * s, az * s));
}
