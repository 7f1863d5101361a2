// The arithmetic of the emulated accumulation buffer, and the part of the
// buffer that an operation touches.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/accum_ops.h"

namespace {

using qw::AccumOp;
using qw::AccumRect;

// Alpha is taken as it is, so the arithmetic shows there.
TEST(AccumOps, EachOperationKeepsValuesWithinPlusMinusOne) {
    // Accum adds value times source: 0.5 + 0.25 * 0.8 = 0.7. A result outside the range is cut at
    // the limit: Mult gives 3 * -0.5 = -1.5, which is stored as -1.
    struct Case {
        const char* name;
        AccumOp op;
        float value, accum, source, expected;
    } cases[] = {
        {"load scales the source", AccumOp::Load, 0.5f, 0.9f, 0.6f, 0.3f},
        {"load of a negative value", AccumOp::Load, -1.0f, 0.0f, 0.25f, -0.25f},
        {"accum adds the scaled source", AccumOp::Accum, 0.25f, 0.5f, 0.8f, 0.7f},
        {"accum saturates at 1", AccumOp::Accum, 1.0f, 0.75f, 0.5f, 1.0f},
        {"mult scales the buffer", AccumOp::Mult, 0.5f, -0.5f, 0.9f, -0.25f},
        {"mult saturates at -1", AccumOp::Mult, 3.0f, -0.5f, 0.0f, -1.0f},
        {"add ignores the source", AccumOp::Add, 0.25f, 0.5f, 0.9f, 0.75f},
        {"add saturates at -1", AccumOp::Add, -2.0f, 0.5f, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        // Two RGBA pixels; the last argument of accumApply counts pixels, not floats. Elements 3
        // and 7 are the two alphas, so a loop that stops after the first pixel fails the second
        // check.
        std::vector<float> accum(8, c.accum), source(8, c.source);
        qw::accumApply(c.op, c.value, accum.data(), source.data(), 2);
        EXPECT_FLOAT_EQ(accum[3], c.expected) << c.name;
        EXPECT_FLOAT_EQ(accum[7], c.expected) << c.name;
    }
}

TEST(AccumOps, ColoursAreAccumulatedInLinearLight) {
    // Points on the sRGB curve: 0.04 lies on its straight part near black, where decoding divides
    // by 12.92, and 0.5 on the power part.
    struct Case {
        float encoded, linear;
    } cases[] = {{0.0f, 0.0f}, {0.04f, 0.04f / 12.92f}, {0.5f, 0.214041f}, {0.8f, 0.603827f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        float accum[4] = {0, 0, 0, 0};
        const float source[4] = {c.encoded, c.encoded, c.encoded, c.encoded};
        qw::accumApply(AccumOp::Load, 1.0f, accum, source, 1);
        EXPECT_NEAR(accum[0], c.linear, 1e-5f) << c.encoded;
        EXPECT_NEAR(accum[2], c.linear, 1e-5f) << c.encoded;
        // Alpha bypasses the curve in both directions, so it must come through unchanged.
        EXPECT_FLOAT_EQ(accum[3], c.encoded) << c.encoded;
        float out[4];
        qw::accumReturn(1.0f, accum, out, 1);
        EXPECT_NEAR(out[1], c.encoded, 1e-5f) << c.encoded;
        EXPECT_FLOAT_EQ(out[3], c.encoded) << c.encoded;
    }
}

// Framebuffers of 8 bits travel as bytes: every byte decodes as its float
// would, and comes back as itself.
TEST(AccumOps, BytesDecodeAndRoundTripAsFloatsDo) {
    // Pixel k holds the byte k in its four channels, so the pixel's index is also the value
    // expected back.
    std::vector<std::uint8_t> bytes(256 * 4);
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 4; ++c)
            bytes[std::size_t(k) * 4 + std::size_t(c)] = std::uint8_t(k);
    std::vector<float> accum(bytes.size());
    qw::accumApply(AccumOp::Load, 1.0f, accum.data(), bytes.data(), 256);
    std::vector<std::uint8_t> back(bytes.size());
    qw::accumReturn(1.0f, accum.data(), back.data(), 256);
    for (int k = 0; k < 256; ++k) {
        EXPECT_NEAR(accum[std::size_t(k) * 4], qw::srgbToLinear(float(k) / 255.0f), 1e-6f) << k;
        EXPECT_FLOAT_EQ(accum[std::size_t(k) * 4 + 3], float(k) / 255.0f) << k;
        EXPECT_EQ(back[std::size_t(k) * 4], k);
        EXPECT_EQ(back[std::size_t(k) * 4 + 3], k);
    }
    // Halfway between two encoded steps rounds up, as the float path does.
    const float halfway[4] = {qw::srgbToLinear(100.5f / 255.0f) * 1.0001f, 0, 0, 0};
    std::uint8_t out[4];
    qw::accumReturn(1.0f, halfway, out, 1);
    // The factor 1.0001 puts the input just above 100.5, so float error in the curve does not drop
    // it below the halfway point. Truncating instead of rounding would give 100.
    EXPECT_EQ(out[0], 101);
}

TEST(AccumOps, ReturnClampsToZeroOneAndClearClampsTheValue) {
    // Only alpha shows the scale unencoded; the colours show the clamping.
    const float accum[8] = {-0.5f, 0.6f, 0.2f, 0.45f, 0.0f, 0.1f, -1.0f, 0.6f};
    float out[8];
    qw::accumReturn(2.0f, accum, out, 2);
    // Doubled, the first pixel is -1, 1.2, 0.4, 0.9: red is cut to 0, green to 1, and blue is
    // encoded after the scaling.
    const float expected[8] = {0.0f, 1.0f, qw::linearToSrgb(0.4f), 0.9f, 0.0f, qw::linearToSrgb(0.2f), 0.0f, 1.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;

    const float clear[4] = {2.0f, -3.0f, 0.5f, -0.25f};
    // 7 lies outside the clamped range, so an element still holding it was not written.
    std::vector<float> buffer(12, 7.0f);
    qw::accumClear(clear, buffer.data(), 2);  // the third pixel stays
    const float cleared[12] = {1, -1, 0.5f, -0.25f, 1, -1, 0.5f, -0.25f, 7, 7, 7, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(buffer[i], cleared[i]) << i;
}

TEST(AccumOps, AreaIsTheWholeBufferOrItsPartInsideTheScissorBox) {
    // {-5, -10, 20, 15} ends at x = 15 and y = 5, so the part inside the buffer is 15 by 5 at the
    // origin. An empty overlap is four zeros, not the box's own corner. For the huge box x + width
    // exceeds a 32-bit int, so the edge cannot be computed in that type.
    struct Case {
        const char* name;
        bool scissorOn;
        AccumRect box, expected;
    } cases[] = {
        {"scissor off", false, {10, 10, 5, 5}, {0, 0, 100, 50}},
        {"inside", true, {10, 20, 30, 5}, {10, 20, 30, 5}},
        {"over the top right", true, {90, 40, 30, 30}, {90, 40, 10, 10}},
        {"below and left of the origin", true, {-5, -10, 20, 15}, {0, 0, 15, 5}},
        {"beside the buffer", true, {100, 0, 10, 10}, {0, 0, 0, 0}},
        {"empty box", true, {10, 10, 0, 10}, {0, 0, 0, 0}},
        {"huge box does not wrap", true, {2147483000, 0, 2147483000, 10}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        AccumRect r = qw::accumArea(100, 50, c.scissorOn, c.box);
        EXPECT_EQ(r.x, c.expected.x) << c.name;
        EXPECT_EQ(r.y, c.expected.y) << c.name;
        EXPECT_EQ(r.width, c.expected.width) << c.name;
        EXPECT_EQ(r.height, c.expected.height) << c.name;
    }
}

}  // namespace
