/*
 * Checks quaternion and matrix arithmetic against hand-made values and independently computed
 * formulas. It starts with the memory layout and the product, then uses that product to judge the
 * matrix conversion and the rotation function. The conventions matter most: matrices are stored by
 * column, they turn vectors by the conjugate of the quaternion, and a new rotation is multiplied
 * on the right.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../../programs/sixdof/vecmath.h"

namespace {

const float EPS = 1e-6f;

// Takes the scalar first, as the constructor does. For a unit quaternion this is also the inverse.
Quaternion conjugate(Quaternion q) { return Quaternion(q.w, -q.x, -q.y, -q.z); }

// m applied to the column vector v (OpenGL's convention, m column-major).
Vector3 apply(const Matrix4& m, Vector3 v) {
    // Uses only the upper 3x3 part; the translation in elements 12 to 14 is left out.
    return Vector3(m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z,
                   m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
                   m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z);
}

// Compares the components, so q and -q count as different although they describe the same
// rotation.
void expectQuaternionEq(Quaternion expected, Quaternion actual, float eps) {
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
    EXPECT_NEAR(expected.w, actual.w, eps);
}

// A few unit and non-unit quaternions with every component non-zero, so that
// a swapped or dropped term shows.
const Quaternion SAMPLES[] = {
    Quaternion(0.5f, 0.5f, -0.5f, 0.5f),
    Quaternion(0.8f, 0.1f, 0.5f, -0.3f),
    Quaternion(-0.2f, 0.7f, 0.3f, 0.6f),
    Quaternion(2.0f, -1.5f, 0.25f, 3.0f),
};

TEST(VectorQuaternion, ValuesAreBuiltInTheirDocumentedLayout) {
    Quaternion q(4, 1, 2, 3);  // scalar first when built
    EXPECT_EQ(1.0f, q.x);
    EXPECT_EQ(2.0f, q.y);
    EXPECT_EQ(3.0f, q.z);
    EXPECT_EQ(4.0f, q.w);
    EXPECT_EQ(static_cast<const void*>(&q.x), static_cast<const void*>(&q));  // scalar stored last
    // Four floats without gaps put w at index 3. Code that passes the quaternion on as a float
    // array would depend on this order.
    EXPECT_EQ(static_cast<const void*>(&q.w), static_cast<const void*>(reinterpret_cast<float*>(&q) + 3));

    Matrix4 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);  // given row by row
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(float(4 * row + col), m.m[4 * col + row]) << "row " << row << " col " << col;

    // 1 * 4 + 2 * 5 + 3 * 6 = 32.
    EXPECT_FLOAT_EQ(32.0f, dotProduct(Vector3(1, 2, 3), Vector3(4, 5, 6)));
    EXPECT_FLOAT_EQ(0.0f, dotProduct(Vector3(1, 0, 0), Vector3(0, 1, 0)));
}

TEST(VectorQuaternion, IdentityIsNeutralOnBothSides) {
    Quaternion identity(1, 0, 0, 0);
    for (Quaternion q : SAMPLES) {
        Quaternion left = quaternionMultiply(identity, q);
        Quaternion right = quaternionMultiply(q, identity);
        for (Quaternion r : {left, right}) {
            // Exact comparison is possible because multiplying by 1 and adding zeros does not
            // round.
            EXPECT_EQ(q.x, r.x);
            EXPECT_EQ(q.y, r.y);
            EXPECT_EQ(q.z, r.z);
            EXPECT_EQ(q.w, r.w);
        }
    }
}

TEST(VectorQuaternion, HamiltonProductOfBasisElements) {
    const Quaternion one(1, 0, 0, 0), i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    const Quaternion minus(-1, 0, 0, 0), mi(0, -1, 0, 0), mj(0, 0, -1, 0), mk(0, 0, 0, -1);
    struct Case {
        const char* name;
        Quaternion p, q, product;
    } cases[] = {
        {"i*j", i, j, k},   {"j*i", j, i, mk},  {"j*k", j, k, i},   {"k*j", k, j, mi},
        {"k*i", k, i, j},   {"i*k", i, k, mj},  {"i*i", i, i, minus}, {"j*j", j, j, minus},
        {"k*k", k, k, minus}, {"1*k", one, k, k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No tolerance is needed: each factor is 0, 1 or -1, and a negative zero still compares
        // equal to zero.
        expectQuaternionEq(c.product, quaternionMultiply(c.p, c.q), 0.0f);
    }
}

TEST(VectorQuaternion, ProductMatchesTheExpandedFormula) {
    // (p.w q.w - p.v.q.v, p.w q.v + q.w p.v + p.v x q.v), computed in double.
    for (Quaternion p : SAMPLES)
        for (Quaternion q : SAMPLES) {
            // The tolerance is wider than EPS because the components of these products reach 12,
            // where float steps are larger than near 1.
            double w = double(p.w) * q.w - (double(p.x) * q.x + double(p.y) * q.y + double(p.z) * q.z);
            double x = double(p.w) * q.x + double(q.w) * p.x + (double(p.y) * q.z - double(p.z) * q.y);
            double y = double(p.w) * q.y + double(q.w) * p.y + (double(p.z) * q.x - double(p.x) * q.z);
            double z = double(p.w) * q.z + double(q.w) * p.z + (double(p.x) * q.y - double(p.y) * q.x);
            expectQuaternionEq(Quaternion(float(w), float(x), float(y), float(z)), quaternionMultiply(p, q), 1e-5f);
        }
}

TEST(VectorQuaternion, IdentityGivesTheIdentityMatrix) {
    Matrix4 m = quaternionToMatrix(Quaternion(1, 0, 0, 0));
    // Indices 0, 5, 10 and 15 are the diagonal, whichever way the matrix is stored.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, m.m[i]) << "element " << i;
}

TEST(VectorQuaternion, MatrixTurnsVectorsByTheConjugate) {
    // The matrix is the transpose of q's usual one: it maps v to q* v q.
    const Vector3 vectors[] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(0.3f, -2, 1.5f)};
    for (Quaternion q : SAMPLES) {
        // Brought to unit length first, since the conjugate undoes a rotation only for unit
        // quaternions and some samples are not.
        float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        Quaternion u(q.w / n, q.x / n, q.y / n, q.z / n);
        Matrix4 m = quaternionToMatrix(u);
        // The last row and column must be those of the identity, so the matrix neither moves
        // points nor changes their fourth coordinate.
        EXPECT_EQ(0.0f, m.m[3]);
        EXPECT_EQ(0.0f, m.m[7]);
        EXPECT_EQ(0.0f, m.m[11]);
        EXPECT_EQ(0.0f, m.m[12]);
        EXPECT_EQ(0.0f, m.m[13]);
        EXPECT_EQ(0.0f, m.m[14]);
        EXPECT_EQ(1.0f, m.m[15]);
        for (Vector3 v : vectors) {
            // The vector goes in as a quaternion with scalar 0. Swapping u and its conjugate here
            // would turn it the opposite way.
            Quaternion turned = quaternionMultiply(quaternionMultiply(conjugate(u), Quaternion(0, v.x, v.y, v.z)), u);
            Vector3 got = apply(m, v);
            EXPECT_NEAR(turned.x, got.x, 1e-5f);
            EXPECT_NEAR(turned.y, got.y, 1e-5f);
            EXPECT_NEAR(turned.z, got.z, 1e-5f);
        }
    }
}

TEST(VectorQuaternion, RotateByZeroLeavesTheQuaternionUnchanged) {
    for (Quaternion q : SAMPLES) {
        // A turn by zero is the identity quaternion, so the result must match exactly, also for
        // samples that are not of unit length.
        Quaternion r = quaternionRotate(q, 0.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(q.x, r.x);
        EXPECT_EQ(q.y, r.y);
        EXPECT_EQ(q.z, r.z);
        EXPECT_EQ(q.w, r.w);
    }
}

TEST(VectorQuaternion, QuarterTurnAboutZ) {
    const float pi = 3.14159265358979f;
    Quaternion q = quaternionRotate(Quaternion(1, 0, 0, 0), pi / 2, 0, 0, 1);
    // A quaternion holds half the angle: a quarter turn gives cos and sin of pi / 4, both about
    // 0.7071.
    expectQuaternionEq(Quaternion(std::cos(pi / 4), 0, 0, std::sin(pi / 4)), q, EPS);

    Matrix4 m = quaternionToMatrix(q);
    // The usual matrix for +90 degrees has the rows 0, -1 and 1, 0; the signs are swapped here
    // because this matrix is its transpose.
    const float row0[] = {0, 1, 0, 0}, row1[] = {-1, 0, 0, 0};
    for (int col = 0; col < 4; ++col) {
        EXPECT_NEAR(row0[col], m.m[4 * col + 0], EPS) << "row 0 col " << col;
        EXPECT_NEAR(row1[col], m.m[4 * col + 1], EPS) << "row 1 col " << col;
    }
    Vector3 x = apply(m, Vector3(1, 0, 0));  // a turn of -90 degrees: x goes to -y
    EXPECT_NEAR(0.0f, x.x, EPS);
    EXPECT_NEAR(-1.0f, x.y, EPS);
    EXPECT_NEAR(0.0f, x.z, EPS);
}

TEST(VectorQuaternion, RotationsComposeOnTheRight) {
    // q then r about the same axis is the turn by the summed angle; about
    // different axes the order shows: rotate(q, ...) is q * r, not r * q.
    Quaternion q = quaternionRotate(Quaternion(1, 0, 0, 0), 0.4f, 1, 0, 0);
    // 0.4 + 0.7 = 1.1 about the same axis. This alone would pass with either order of
    // multiplication, hence the second part with two axes.
    expectQuaternionEq(quaternionRotate(Quaternion(1, 0, 0, 0), 1.1f, 1, 0, 0), quaternionRotate(q, 0.7f, 1, 0, 0),
                       EPS);

    Quaternion r = quaternionRotate(Quaternion(1, 0, 0, 0), 0.7f, 0, 1, 0);
    Quaternion composed = quaternionRotate(q, 0.7f, 0, 1, 0);
    expectQuaternionEq(quaternionMultiply(q, r), composed, EPS);
    Quaternion other = quaternionMultiply(r, q);
    // The two orders differ in the sign of z, about 0.068 against -0.068. The gap of roughly 0.14
    // is far above the limit, so the check above cannot pass for both orders.
    EXPECT_GT(std::fabs(other.x - composed.x) + std::fabs(other.y - composed.y) + std::fabs(other.z - composed.z),
              0.01f);
}

}  // namespace
