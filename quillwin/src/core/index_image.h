// Colour-index images as GL reads them from client memory, and the pixel
// transfer GL applies to their indexes. Pure logic; drawing them is in
// index_emulation.*.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <GL/gl.h>

namespace qw {

// The GL_UNPACK_* state an image is read with.
struct PixelUnpack {
    int alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    bool swapBytes = false, lsbFirst = false;
};

// GL_INDEX_SHIFT, GL_INDEX_OFFSET, and GL_PIXEL_MAP_I_TO_I when GL_MAP_COLOR
// is on (an empty map when it is off).
struct IndexTransfer {
    int shift = 0, offset = 0;
    std::vector<float> indexMap;
};

// The bytes a width x height image of the type spans from its start, skips
// included; none for a type that is not an index type or a bad size.
std::optional<std::size_t> indexImageExtent(int width, int height, GLenum type, const PixelUnpack& unpack);

// The indexes of the image, row after row from the first in memory; false
// for a type that is not an index type.
bool unpackIndexes(const void* pixels, int width, int height, GLenum type, const PixelUnpack& unpack,
                   std::vector<double>& indexes);

// Shift (by powers of two, to the right when negative, keeping the
// fraction), then offset, then the map entry the integer part selects
// (masked to the map's power-of-two size).
double transferIndex(double index, const IndexTransfer& transfer);

}  // namespace qw
