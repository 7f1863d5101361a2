/*
 * Does the accumulation arithmetic on plain RGBA arrays, without calling GL. Red, green and blue
 * are stored as linear light and converted from and to sRGB at the edges, while alpha, every
 * fourth value, is not converted. Float and byte pixels share the same templates behind thin
 * overloads. Stored values are held to -1..1 and returned ones to 0..1.
 */
#include "accum_ops.h"

#include <algorithm>
#include <cmath>

namespace qw {

namespace {

float keep(float v) { return std::clamp(v, -1.0f, 1.0f); }

// Bytes decode through a table, and encode by a search of the points where
// the rounded encoding steps up: pow per channel would cost most of a frame.
struct ByteTables {
    float decoded[256];
    float steps[255];  // linear value where byte k + 1 starts
    ByteTables() {
        for (int k = 0; k < 256; ++k)
            decoded[k] = srgbToLinear(float(k) / 255.0f);
        for (int k = 0; k < 255; ++k)
            steps[k] = srgbToLinear((float(k) + 0.5f) / 255.0f);
    }
};

const ByteTables& tables() {
    // Built on first use and then shared; C++ guarantees that this initialisation runs once, even
    // with several threads.
    static const ByteTables t;
    return t;
}

// A source channel in the buffer's terms.
float linear(const float* source, std::size_t i) { return i % 4 == 3 ? source[i] : srgbToLinear(source[i]); }
float linear(const std::uint8_t* source, std::size_t i) {
    return i % 4 == 3 ? float(source[i]) / 255.0f : tables().decoded[source[i]];
}

void put(float* out, std::size_t i, float v) { out[i] = i % 4 == 3 ? v : linearToSrgb(v); }
void put(std::uint8_t* out, std::size_t i, float v) {
    const float* steps = tables().steps;
    // The number of steps at or below v is the byte: 0 lies below them all and gives 0, 1 passes
    // all 255 and gives 255. Linear 0.215 is just past the step at sRGB 0.5, so it gives 128.
    out[i] = i % 4 == 3 ? std::uint8_t(std::lround(v * 255.0f))
                        : std::uint8_t(std::upper_bound(steps, steps + 255, v) - steps);
}

template <typename Source>
void apply(AccumOp op, float value, float* accum, const Source* source, std::size_t count) {
    const std::size_t n = count * 4;
    switch (op) {
    case AccumOp::Load:
        for (std::size_t i = 0; i < n; ++i)
            accum[i] = keep(linear(source, i) * value);
        break;
    case AccumOp::Accum:
        for (std::size_t i = 0; i < n; ++i)
            accum[i] = keep(accum[i] + linear(source, i) * value);
        break;
    case AccumOp::Mult:
        for (std::size_t i = 0; i < n; ++i)
            accum[i] = keep(accum[i] * value);
        break;
    case AccumOp::Add:
        // The value is added as it stands to all four channels, with no sRGB conversion.
        for (std::size_t i = 0; i < n; ++i)
            accum[i] = keep(accum[i] + value);
        break;
    }
}

template <typename Out>
void giveBack(float value, const float* accum, Out* out, std::size_t count) {
    // Clamping comes before encoding, so negative sums become 0 and bytes cannot overflow. A
    // stored 0.5 returned with value 1 encodes to about 0.735, byte 188.
    for (std::size_t i = 0; i < count * 4; ++i)
        put(out, i, std::clamp(accum[i] * value, 0.0f, 1.0f));
}

}  // namespace

// Negative input takes the straight branch too, so pow does not see a negative base there.
float srgbToLinear(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float v) {
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

AccumRect accumArea(int width, int height, bool scissorOn, AccumRect scissor) {
    AccumRect r{0, 0, std::max(width, 0), std::max(height, 0)};
    if (!scissorOn)
        return r;
    // 64-bit ends: a box near INT_MAX must not wrap.
    const long long x0 = std::max<long long>(0, scissor.x), y0 = std::max<long long>(0, scissor.y);
    // A box at x = -10 with width 50 ends at 40; with x0 raised to 0, that leaves 40 columns.
    const long long x1 = std::min<long long>(r.width, (long long)scissor.x + std::max(scissor.width, 0));
    const long long y1 = std::min<long long>(r.height, (long long)scissor.y + std::max(scissor.height, 0));
    // A box wholly outside the window gives an empty rectangle instead of a negative size.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

void accumApply(AccumOp op, float value, float* accum, const float* source, std::size_t count) {
    apply(op, value, accum, source, count);
}
void accumApply(AccumOp op, float value, float* accum, const std::uint8_t* source, std::size_t count) {
    apply(op, value, accum, source, count);
}

void accumReturn(float value, const float* accum, float* out, std::size_t count) {
    giveBack(value, accum, out, count);
}
void accumReturn(float value, const float* accum, std::uint8_t* out, std::size_t count) {
    giveBack(value, accum, out, count);
}

void accumClear(const float clear[4], float* accum, std::size_t count) {
    // Clamped once before the loop, so clearing obeys the same -1..1 range as the arithmetic.
    const float c[4] = {keep(clear[0]), keep(clear[1]), keep(clear[2]), keep(clear[3])};
    for (std::size_t i = 0; i < count; ++i)
        std::copy(c, c + 4, accum + i * 4);
}

}  // namespace qw
