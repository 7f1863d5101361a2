// The window sizes and positions the toolkit accepts.
#pragma once

namespace qw {

// The software renderer's largest viewport; X itself stops at 32767.
constexpr long long kMaxWindowSide = 16384;
// X coordinates are signed 16-bit numbers.
constexpr long long kMinWindowCoord = -32768;
constexpr long long kMaxWindowCoord = 32767;

constexpr bool windowSizeInRange(long long width, long long height) {
    return width >= 1 && width <= kMaxWindowSide && height >= 1 && height <= kMaxWindowSide;
}

constexpr bool windowPositionInRange(long long x, long long y) {
    return x >= kMinWindowCoord && x <= kMaxWindowCoord && y >= kMinWindowCoord && y <= kMaxWindowCoord;
}

}  // namespace qw
