// solidshow's matrix stacks: the builders against independently composed
// matrices, the projection entries, the normal matrix, and the stack limits.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "../../programs/solidshow/matrix_stack.h"

namespace {

using Mat4 = std::array<double, 16>;  // column-major, like the module's

Mat4 identity4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// a x b, both column-major.
Mat4 times(const Mat4& a, const Mat4& b) {
    // The sums below add to these entries, so they have to start at zero. Row row of column c is
    // at index 4 * c + row.
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[4 * c + row] += a[4 * k + row] * b[4 * c + k];
    return r;
}

Mat4 translation(double x, double y, double z) {
    Mat4 m = identity4();
    // Entries 12 to 14 are the top three rows of the last column, where a column-major matrix
    // keeps its translation.
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

// Rotations about the x and z axes, written out from their textbook form.
Mat4 rotationX(double degrees) {
    double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
    Mat4 m = identity4();
    // Index 9 is 4 * 2 + 1, so -s sits in column 2, row 1, and its counterpart s at index 6 in
    // column 1, row 2.
    m[5] = c, m[9] = -s, m[6] = s, m[10] = c;
    return m;
}
Mat4 rotationZ(double degrees) {
    double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
    Mat4 m = identity4();
    m[0] = c, m[4] = -s, m[1] = s, m[5] = c;
    return m;
}

void expectMatrixNear(const Mat4& expected, const float* actual, double tolerance) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[size_t(i)], actual[i], tolerance) << "entry " << i;
}

// currentMatrix returns a pointer, and later calls may change the matrix behind it. A test that
// compares before and after needs its own copy.
std::array<float, 16> copyOf(const float* m) {
    std::array<float, 16> r;
    for (int i = 0; i < 16; ++i)
        r[size_t(i)] = m[i];
    return r;
}

// The stacks and the selected mode outlive a single test, so each test begins by resetting them
// and ends up in modelview mode.
class MatrixStack : public ::testing::Test {
protected:
    // The stacks are file-level: empty every one and start from identities.
    void SetUp() override {
        for (int mode : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE}) {
            setMatrixMode(mode);
            // Forty pops are more than the 32 entries a stack has; the extra ones rely on a pop
            // from an empty stack being ignored.
            for (int i = 0; i < 40; ++i)
                popMatrix();
            // Popping leaves the bottom entry with whatever the previous test put there.
            loadIdentityMatrix();
        }
        setMatrixMode(GL_MODELVIEW);
    }
};

TEST_F(MatrixStack, ReversedCallsMatchTheFixedFunctionOrder) {
    // glTranslatef(0, y, -6); glRotatef(b, 1, 0, 0); glRotatef(a, 0, 0, 1)
    // gives T * Rx(b) * Rz(a); the module builds it from the other end.
    struct Case {
        float a, b, y;
    } cases[] = {{0, 0, 1.2f}, {222.5f, 67, 1.2f}, {-30, 167.5f, -1.2f}, {1000, 3000, -1.2f}};
    // The angles of 1000 and 3000 degrees show that values beyond a full turn work as well.
    for (const Case& c : cases) {
        SCOPED_TRACE("a=" + std::to_string(c.a) + " b=" + std::to_string(c.b));
        loadIdentityMatrix();
        // Each call multiplies from the left, so the transformation that acts on a point first is
        // called first: Rz, then Rx, then the translation.
        rotateMatrix(c.a, 0, 0, 1);
        rotateMatrix(c.b, 1, 0, 0);
        translateMatrix(0, c.y, -6);
        Mat4 expected = times(translation(0, c.y, -6), times(rotationX(c.b), rotationZ(c.a)));
        expectMatrixNear(expected, currentMatrix(GL_MODELVIEW), 2e-5);
    }
}

TEST_F(MatrixStack, PushCopiesTheTopAndPopRestoresItUntouched) {
    rotateMatrix(40, 0, 1, 0);
    translateMatrix(1, 2, 3);
    auto before = copyOf(currentMatrix(GL_MODELVIEW));
    pushMatrix();
    EXPECT_EQ(before, copyOf(currentMatrix(GL_MODELVIEW)));
    scaleMatrix(2, 3, 4);
    rotateMatrix(10, 1, 0, 0);
    // Without this check the test could pass even if the calls after the push had done nothing.
    EXPECT_NE(before, copyOf(currentMatrix(GL_MODELVIEW)));
    popMatrix();
    EXPECT_EQ(before, copyOf(currentMatrix(GL_MODELVIEW)));
}

TEST_F(MatrixStack, ProjectionBuildersFillTheirEntriesAndNothingElse) {
    const float w = 800.0f / 600.0f;
    struct Case {
        const char* name;
        std::function<void()> build;
        Mat4 expected;
    } cases[] = {
        {"frustum", [&] { frustumMatrix(-w, w, -1, 1, 2, 100); },
         {2 / w, 0, 0, 0, 0, 2, 0, 0, 0, 0, -102.0 / 98, -1, 0, 0, -400.0 / 98, 0}},
        {"ortho", [&] { orthoMatrix(-3 * w, 3 * w, -3, 3, 2, 100); },
         {1 / (3 * w), 0, 0, 0, 0, 1.0 / 3, 0, 0, 0, 0, -2.0 / 98, 0, 0, 0, -102.0 / 98, 1}},
        {"off-centre frustum", [] { frustumMatrix(0, 2, -1, 3, 1, 3); },
         {1, 0, 0, 0, 0, 0.5, 0, 0, 1, 0.5, -2, -1, 0, 0, -3, 0}},
        {"off-centre ortho", [] { orthoMatrix(0, 4, 2, 3, -1, 1); },
         {0.5, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -5, 0, 1}},
        // 90 degrees at near 1: the half-height is 1.
        {"perspective", [] { perspectiveMatrix(90, 2, 1, 10); },
         {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, -11.0 / 9, -1, 0, 0, -20.0 / 9, 0}},
    };
    // Worked entries: the off-centre ortho maps x from 0..4, giving a scale of 2 / 4 = 0.5 and an
    // offset of -4 / 4 = -1, and y from 2..3, giving 2 and -5. The perspective case has
    // half-height 1 and aspect 2, hence 0.5 for x and 1 for y.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMatrixMode(GL_PROJECTION);
        // Both frustum cases and the perspective one expect 0 in the last entry, so the builder
        // has to replace the 1 that the identity puts there.
        loadIdentityMatrix();
        c.build();
        expectMatrixNear(c.expected, currentMatrix(GL_PROJECTION), 1e-6);
    }
}

TEST_F(MatrixStack, ModeSelectsTheStackAndQueriesLeaveTheModeAlone) {
    setMatrixMode(GL_PROJECTION);
    translateMatrix(5, 0, 0);
    setMatrixMode(GL_TEXTURE);
    translateMatrix(0, 7, 0);
    setMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(5.0f, currentMatrix(GL_PROJECTION)[12]);
    EXPECT_EQ(7.0f, currentMatrix(GL_TEXTURE)[13]);
    // Asks about a stack that is not selected; the next translation shows whether that changed the
    // mode.
    normalMatrix3x3(GL_PROJECTION);
    translateMatrix(0, 0, 9);  // still on modelview
    EXPECT_EQ(9.0f, currentMatrix(GL_MODELVIEW)[14]);
    EXPECT_EQ(0.0f, currentMatrix(GL_PROJECTION)[14]);

    // An unknown mode means modelview, for selection and queries alike.
    setMatrixMode(GL_PROJECTION);
    setMatrixMode(0x1234);
    translateMatrix(0, 0, 1);
    // The 9 from before plus this 1 gives 10, so the unknown mode selected modelview and not the
    // projection stack that was active.
    EXPECT_EQ(10.0f, currentMatrix(GL_MODELVIEW)[14]);
    EXPECT_EQ(0.0f, currentMatrix(GL_PROJECTION)[14]);
    // This compares addresses, not entries: both queries must return the same matrix. The mode
    // numbers are consecutive, so these two values lie just outside the known range.
    EXPECT_EQ(currentMatrix(GL_MODELVIEW), currentMatrix(GL_MODELVIEW - 1));
    EXPECT_EQ(currentMatrix(GL_MODELVIEW), currentMatrix(GL_TEXTURE + 1));
}

TEST_F(MatrixStack, AFullStackIgnoresAPushAndAnEmptyOneAPop) {
    // Entry d holds a translation by d, for every entry the stack has.
    for (int d = 1; d < 40; ++d) {
        // The first 31 pushes fill entries 1 to 31, and the other 8 are ignored. The load and
        // translation still act on the top entry, so entry 31 ends with the last value, 39, while
        // entry 30 keeps its own 30.
        pushMatrix();
        loadIdentityMatrix();
        translateMatrix(float(d), 0, 0);
    }
    // Pushes past 32 entries overwrote entry 31 instead of writing beyond it.
    EXPECT_EQ(39.0f, currentMatrix(GL_MODELVIEW)[12]);
    popMatrix();
    EXPECT_EQ(30.0f, currentMatrix(GL_MODELVIEW)[12]);
    for (int i = 0; i < 40; ++i)
        popMatrix();
    // Entry 0 was not written in the loop and still holds the identity from SetUp.
    EXPECT_EQ(0.0f, currentMatrix(GL_MODELVIEW)[12]);
    // Still usable after the extra pops: a push copies entry 0.
    translateMatrix(3, 0, 0);
    pushMatrix();
    EXPECT_EQ(3.0f, currentMatrix(GL_MODELVIEW)[12]);
    // The other stacks were not touched.
    EXPECT_EQ(0.0f, currentMatrix(GL_PROJECTION)[12]);
    EXPECT_EQ(0.0f, currentMatrix(GL_TEXTURE)[12]);
}

TEST_F(MatrixStack, RotationAxisIsUsedAsGiven) {
    rotateMatrix(90, 0, 0, 2);
    const float* m = currentMatrix(GL_MODELVIEW);
    // Uses pi rounded to a float, so c comes out very close to zero but not exactly zero.
    float c = float(std::cos(double(90 * 3.1415927f / 180)));
    EXPECT_NEAR(c, m[0], 1e-7);
    EXPECT_NEAR(2.0, m[1], 1e-6);  // z sin: twice a unit axis's
    // The entry is z * z * (1 - c) + c, which for z = 2 is 4 - 3c. A normalised axis would give 1.
    EXPECT_NEAR(4 - 3 * c, m[10], 1e-6);
}

// The normal matrix N must satisfy N^T A = I for the model's 3x3 block A.
void expectInverseTranspose(const float* a, const float* n) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += double(n[3 * r + k]) * a[4 * c + k];
            EXPECT_NEAR(r == c ? 1.0 : 0.0, sum, 1e-5) << "row " << r << " column " << c;
        }
}

TEST_F(MatrixStack, NormalMatrixIsTheInverseTransposeOfTheBlock) {
    struct Case {
        const char* name;
        std::function<void()> build;
        bool isRotation;
    } cases[] = {
        {"rotation", [] { rotateMatrix(33, 0.6f, 0, 0.8f); }, true},
        {"rotation and translation", [] { rotateMatrix(-70, 0, 1, 0); translateMatrix(4, -5, 6); }, true},
        {"uneven scale and rotation", [] { scaleMatrix(2, 0.5f, 3); rotateMatrix(25, 0, 0, 1); }, false},
        {"shear", [] {
             // The last column holds a translation of 1, 2, 3, which the check on the 3x3 block
             // does not look at.
             const float shear[16] = {1, 0.3f, -0.2f, 0, 0.5f, 2, 0.1f, 0, 0, -0.7f, 1.5f, 0, 1, 2, 3, 1};
             loadMatrix(shear);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadIdentityMatrix();
        c.build();
        const float* a = currentMatrix(GL_MODELVIEW);
        const float* n = normalMatrix3x3(GL_MODELVIEW);
        expectInverseTranspose(a, n);
        // The inverse of a rotation is its transpose, so its inverse transpose is the rotation
        // itself and the block must come back unchanged.
        if (c.isRotation) {
            for (int col = 0; col < 3; ++col)
                for (int row = 0; row < 3; ++row)
                    EXPECT_NEAR(a[4 * col + row], n[3 * col + row], 1e-6);
        }
    }

    loadIdentityMatrix();
    scaleMatrix(2, 2, 2);
    const float* n = normalMatrix3x3(GL_MODELVIEW);
    // Inverting a scale of 2 gives 0.5. The result is not rescaled to unit length, so normals
    // multiplied by it are shortened.
    const float half[9] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(half[i], n[i]) << "entry " << i;
}

TEST_F(MatrixStack, ASingularBlockLeavesTheNormalMatrixAsItWas) {
    rotateMatrix(50, 1, 0, 0);
    // The rotation fills the buffer with recognisable values. They are copied because later calls
    // return this same buffer.
    const float* n = normalMatrix3x3(GL_MODELVIEW);
    std::array<float, 9> before;
    std::copy(n, n + 9, before.begin());
    struct Case {
        const char* name;
        std::function<void()> build;
    } cases[] = {
        {"flattened", [] { scaleMatrix(1, 0, 1); }},
        {"too small for floats", [] { scaleMatrix(1e-20f, 1e-20f, 1e-20f); }},
        {"not a number", [] { scaleMatrix(NAN, 1, 1); }},
    };
    // The flattened block has determinant 0. The tiny one has 1e-60, which is below the smallest
    // float and becomes 0, and the last one gives NaN, for which ordinary comparisons are false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadIdentityMatrix();
        c.build();
        const float* again = normalMatrix3x3(GL_MODELVIEW);
        EXPECT_EQ(n, again) << "one shared buffer";
        // The entries are compared exactly, since a refused inversion must not write to the buffer
        // at all.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(before[size_t(i)], again[i]) << "entry " << i;
    }
}

}  // namespace
