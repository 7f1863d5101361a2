// The colour map of an emulated colour-index window, and the index that
// colour-index lighting gives a fragment. Pure logic; the GL side is in
// index_emulation.*.
#pragma once

#include <array>
#include <cstddef>

namespace qw {

constexpr int kColormapSize = 256;

class Colormap {
public:
    // False for an index outside the map; components are clamped to 0..1,
    // NaN counting as 0.
    bool set(int index, float red, float green, float blue);
    // The component (0 red, 1 green, 2 blue) of an entry; -1 when either
    // argument is out of range.
    float get(int index, int component) const;
    const std::array<float, 3>& entry(int index) const { return entries_[std::size_t(index)]; }
    const float* data() const { return entries_[0].data(); }

private:
    std::array<std::array<float, 3>, kColormapSize> entries_{};  // black at first
};

// The map entry an index selects: its integer part, modulo the map size.
int colormapEntry(float index);

// Colour-index lighting: with the material's ambient, diffuse and specular
// indexes a, dm, sm and the lit diffuse and specular intensities d and s,
// index = a + d(1 - s')(dm - a) + s'(sm - a) with s' = min(s, 1), at most sm.
float litIndex(float a, float dm, float sm, float d, float s);

}  // namespace qw
