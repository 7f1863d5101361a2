#include "accum_ops.h"

#include <algorithm>
#include <cmath>

namespace qw {

namespace {

float keep(float v) { return std::clamp(v, -1.0f, 1.0f); }

// A source pixel in the buffer's terms.
float linear(const float* source, std::size_t i) { return i % 4 == 3 ? source[i] : srgbToLinear(source[i]); }

}  // namespace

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
    const long long x1 = std::min<long long>(r.width, (long long)scissor.x + std::max(scissor.width, 0));
    const long long y1 = std::min<long long>(r.height, (long long)scissor.y + std::max(scissor.height, 0));
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

void accumApply(AccumOp op, float value, float* accum, const float* source, std::size_t count) {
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
        for (std::size_t i = 0; i < n; ++i)
            accum[i] = keep(accum[i] + value);
        break;
    }
}

void accumReturn(float value, const float* accum, float* out, std::size_t count) {
    for (std::size_t i = 0; i < count * 4; ++i) {
        const float v = std::clamp(accum[i] * value, 0.0f, 1.0f);
        out[i] = i % 4 == 3 ? v : linearToSrgb(v);
    }
}

void accumClear(const float clear[4], float* accum, std::size_t count) {
    const float c[4] = {keep(clear[0]), keep(clear[1]), keep(clear[2]), keep(clear[3])};
    for (std::size_t i = 0; i < count; ++i)
        std::copy(c, c + 4, accum + i * 4);
}

}  // namespace qw
