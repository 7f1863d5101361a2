/*
 * Hands out shared meshes from one process-wide cache, building on a miss; eviction only drops the
 * cache's reference, so a mesh someone still holds stays valid.
 */
#include "geometry/mesh_cache.h"

#include "geometry/lru_cache.h"

namespace qw {

namespace {

using MeshCache = LruCache<MeshKey, std::shared_ptr<const Mesh>>;

MeshCache& cache() {
    static MeshCache* c = new MeshCache(kMeshCacheBytes, kMeshCacheEntries);  // lives as long as the process
    return *c;
}

}  // namespace

std::shared_ptr<const Mesh> meshFor(const MeshKey& key) {
    if (auto* hit = cache().find(key))
        return *hit;
    std::shared_ptr<const Mesh> mesh;
    if (key.normals) {
        MeshKey solid = key;
        solid.normals = false;
        // Going through meshFor reuses a cached solid, and the returned pointer keeps it alive
        // until normalLines is done.
        mesh = std::make_shared<const Mesh>(normalLines(*meshFor(solid)));
    } else {
        mesh = std::make_shared<const Mesh>(buildMesh(key));
    }
    if (cache().fits(mesh->bytes()))
        cache().insert(key, mesh, mesh->bytes(), [](std::shared_ptr<const Mesh>&) {});
    return mesh;
}

}  // namespace qw
