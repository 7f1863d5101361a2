// Built meshes kept for reuse, shared by all windows.
#pragma once

#include <memory>

#include "geometry/mesh.h"

namespace qw {

// Cache bounds, shared with the per-window GPU copies.
constexpr size_t kMeshCacheBytes = size_t(64) << 20;
constexpr size_t kMeshCacheEntries = 256;

// The mesh of a valid key within the vertex limit, built on first use. A
// mesh too big for the cache is built afresh each time.
std::shared_ptr<const Mesh> meshFor(const MeshKey& key);

}  // namespace qw
