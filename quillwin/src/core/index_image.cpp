/*
 * Turns a colour-index image in client memory into one double per pixel, and separately applies
 * shift, offset and map lookup to a single index. indexImageExtent checks the type and layout and
 * tells how many bytes the image covers; unpackIndexes runs the same check before it reads, then
 * finds each row through the same rowStride, so the measured and the read layout agree. Nothing is
 * kept between calls.
 */
#include "index_image.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qw {

namespace {

// Bytes of one element; 0 for GL_BITMAP (bits) and for types not handled.
std::size_t elementSize(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return 1;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
        return 2;
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// rowStride divides by the alignment, and the later casts to size_t would turn a negative count
// into a huge one, so this check has to come before both.
bool validLayout(int width, int height, const PixelUnpack& u) {
    const bool alignment = u.alignment == 1 || u.alignment == 2 || u.alignment == 4 || u.alignment == 8;
    return alignment && width >= 0 && height >= 0 && u.rowLength >= 0 && u.skipRows >= 0 && u.skipPixels >= 0;
}

// Bytes from one row's start to the next's.
std::size_t rowStride(int width, GLenum type, const PixelUnpack& u) {
    const std::size_t pixels = std::size_t(u.rowLength > 0 ? u.rowLength : width);
    const std::size_t a = std::size_t(u.alignment);
    // Bitmap rows are padded in units of 8 * a bits: with alignment 4, 10 pixels take 4 bytes and
    // 33 take 8.
    if (type == GL_BITMAP)
        return (pixels + 8 * a - 1) / (8 * a) * a;
    const std::size_t s = elementSize(type);
    const std::size_t bytes = pixels * s;
    // Sizes and alignments are powers of two, so an element at least as large as the alignment
    // needs no padding. Three 2-byte elements at alignment 4 make 6 bytes, rounded up to 8.
    return s >= a ? bytes : (bytes + a - 1) / a * a;
}

template <typename T>
double readElement(const unsigned char* at, bool swap) {
    unsigned char bytes[sizeof(T)];
    // Copied byte by byte because the address need not be aligned for T.
    std::memcpy(bytes, at, sizeof(T));
    if (swap)
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return double(value);
}

double readIndex(const unsigned char* at, GLenum type, bool swap) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return *at;
    case GL_BYTE:
        return double(static_cast<signed char>(*at));
    case GL_UNSIGNED_SHORT:
        return readElement<std::uint16_t>(at, swap);
    case GL_SHORT:
        return readElement<std::int16_t>(at, swap);
    case GL_UNSIGNED_INT:
        return readElement<std::uint32_t>(at, swap);
    case GL_INT:
        return readElement<std::int32_t>(at, swap);
    // GL_FLOAT ends here; unpackIndexes handles GL_BITMAP itself and refuses other types
    // beforehand.
    default:
        return readElement<float>(at, swap);
    }
}

}  // namespace

std::optional<std::size_t> indexImageExtent(int width, int height, GLenum type, const PixelUnpack& unpack) {
    if ((type != GL_BITMAP && elementSize(type) == 0) || !validLayout(width, height, unpack))
        return std::nullopt;
    if (width == 0 || height == 0)
        return 0;
    const std::size_t stride = rowStride(width, type, unpack);
    const std::size_t lastRow = std::size_t(unpack.skipRows) + std::size_t(height) - 1;
    const std::size_t pixelsIn = std::size_t(unpack.skipPixels) + std::size_t(width);
    const std::size_t rowBytes = type == GL_BITMAP ? (pixelsIn + 7) / 8 : pixelsIn * elementSize(type);
    // The last row counts without its padding: 5 x 2 unsigned bytes at alignment 4 give 1 * 8 + 5
    // = 13, not 16.
    return lastRow * stride + rowBytes;
}

bool unpackIndexes(const void* pixels, int width, int height, GLenum type, const PixelUnpack& unpack,
                   std::vector<double>& indexes) {
    // Tests whether there is an extent, not its value; on refusal, indexes keeps its old contents.
    if (!indexImageExtent(width, height, type, unpack))
        return false;
    indexes.assign(std::size_t(width) * std::size_t(height), 0.0);
    const auto* base = static_cast<const unsigned char*>(pixels);
    const std::size_t stride = rowStride(width, type, unpack), s = elementSize(type);
    for (std::size_t row = 0; row < std::size_t(height); ++row) {
        const unsigned char* line = base + (std::size_t(unpack.skipRows) + row) * stride;
        double* out = &indexes[row * std::size_t(width)];
        for (std::size_t col = 0; col < std::size_t(width); ++col) {
            if (type == GL_BITMAP) {
                const std::size_t bit = std::size_t(unpack.skipPixels) + col;
                // Pixel 10 is in byte 1 at position 2: shift 2 with lsbFirst, 5 without.
                const unsigned shift = unpack.lsbFirst ? unsigned(bit % 8) : 7u - unsigned(bit % 8);
                out[col] = (line[bit / 8] >> shift) & 1u;
            } else {
                out[col] = readIndex(line + (std::size_t(unpack.skipPixels) + col) * s, type, unpack.swapBytes);
            }
        }
    }
    return true;
}

double transferIndex(double index, const IndexTransfer& transfer) {
    double v = std::ldexp(index, transfer.shift) + transfer.offset;
    const std::size_t size = transfer.indexMap.size();
    if (size == 0 || !std::isfinite(v))
        return v;
    // The map's size is a power of two; the integer part, two's complement,
    // masked to it.
    const auto whole = static_cast<std::int64_t>(std::floor(std::fmod(v, 4294967296.0)));
    // The fmod keeps the value within int64_t's range without changing the low 32 bits. With a map
    // of 16 entries, 18.7 selects entry 2 and -1 selects entry 15.
    return transfer.indexMap[std::size_t(whole) & (size - 1)];
}

}  // namespace qw
