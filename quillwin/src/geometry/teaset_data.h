// The tea set as bicubic Bezier patches (generated table, teaset_data.cpp).
#pragma once

namespace qw {

struct PatchSet {
    const float (*patches)[16][3];  // 4x4 control points, row by row
    int count;
};

extern const PatchSet teapotPatches;    // z up, base at z = 0, spout toward +x
extern const PatchSet teacupPatches;    // y up, base at y = 0
extern const PatchSet teaspoonPatches;  // long axis along y

}  // namespace qw
