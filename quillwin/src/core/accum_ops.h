// The arithmetic of an emulated accumulation buffer: RGBA floats per pixel,
// kept within [-1, 1] as a fixed-point buffer of GL's would keep them. Red,
// green and blue are accumulated in linear light, as Mesa's own buffers do
// (the ones X11 windows get): colours read are sRGB-decoded, colours
// returned sRGB-encoded. Alpha is taken as it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qw {

float srgbToLinear(float v);
float linearToSrgb(float v);

enum class AccumOp { Load, Accum, Mult, Add };

// A rectangle of pixels, in window coordinates (origin at the bottom left).
struct AccumRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The part of a width x height buffer that an operation touches: all of it,
// or only what lies inside the scissor box while the scissor test is on.
AccumRect accumArea(int width, int height, bool scissorOn, AccumRect scissor);

// One operation over count RGBA pixels; source (the read buffer's colours,
// as floats or, for framebuffers of 8 bits or fewer, as bytes) is used by
// Load and Accum only.
void accumApply(AccumOp op, float value, float* accum, const float* source, std::size_t count);
void accumApply(AccumOp op, float value, float* accum, const std::uint8_t* source, std::size_t count);

// GL_RETURN: the accumulated colours times value, clamped to [0, 1], in
// the framebuffer's encoding (bytes rounded to nearest).
void accumReturn(float value, const float* accum, float* out, std::size_t count);
void accumReturn(float value, const float* accum, std::uint8_t* out, std::size_t count);

// Clears count RGBA pixels to the clear value (clamped to [-1, 1]).
void accumClear(const float clear[4], float* accum, std::size_t count);

}  // namespace qw
