/*
 * Checks and arithmetic for a colour map: entries are clamped when written, and colormapEntry
 * wraps a float index into the range Colormap::entry needs, as that one checks nothing.
 */
#include "color_index.h"

#include <algorithm>
#include <cmath>

namespace qw {

namespace {

float unitClamp(float v) {
    // std::clamp would pass NaN through, since comparisons with it are false.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

bool Colormap::set(int index, float red, float green, float blue) {
    if (index < 0 || index >= kColormapSize)
        return false;
    entries_[size_t(index)] = {unitClamp(red), unitClamp(green), unitClamp(blue)};
    return true;
}

float Colormap::get(int index, int component) const {
    if (index < 0 || index >= kColormapSize || component < 0 || component > 2)
        return -1.0f;
    return entries_[size_t(index)][size_t(component)];
}

int colormapEntry(float index) {
    if (!std::isfinite(index))
        return 0;
    // Rounds down rather than towards zero: -0.5 becomes -1 and wraps to 255, where a cast would
    // give 0.
    double whole = std::floor(double(index));
    double m = std::fmod(whole, double(kColormapSize));
    if (m < 0)
        m += kColormapSize;
    return int(m);
}

float litIndex(float a, float dm, float sm, float d, float s) {
    float sp = std::min(s, 1.0f);
    // With a=10, dm=20, sm=30 and d=s=0.5 this is 10 + 2.5 + 10 = 22.5; at s=1 diffuse drops out.
    float index = a + d * (1.0f - sp) * (dm - a) + sp * (sm - a);
    return std::min(index, sm);
}

}  // namespace qw
