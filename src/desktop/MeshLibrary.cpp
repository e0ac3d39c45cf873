/*
 * Owns the meshes and lends them out: capsules are built on demand, models found by name and
 * variant.
 */
#include "desktop/MeshLibrary.h"

#include <cmath>

namespace ws::desktop {

MeshLibrary::MeshLibrary() : box_(Mesh::Box()), sphere_(Mesh::Sphere()) {}

const Mesh& MeshLibrary::Capsule(float radius, float height) {
    // Nearby sizes share a mesh: radii 0.296 and 0.304 both become 30.
    std::pair<int, int> key{int(std::lround(radius * 100)), int(std::lround(height * 100))};
    auto& slot = capsules_[key];
    if (!slot) slot = Mesh::Capsule(float(key.first) / 100, float(key.second) / 100);
    return *slot;
}

const Mesh* MeshLibrary::Model(std::string_view name, std::string_view variant) const {
    if (name.empty()) return nullptr;
    auto it = models_.find(std::make_pair(std::string(name), std::string(variant)));
    if (it == models_.end()) it = models_.find(std::make_pair(std::string(name), std::string()));
    return it == models_.end() ? nullptr : it->second.get();
}

void MeshLibrary::Add(std::string name, std::unique_ptr<Mesh> mesh, std::string variant) {
    // Adding the same name and variant again destroys the earlier mesh, and pointers to it with
    // it.
    models_[{std::move(name), std::move(variant)}] = std::move(mesh);
}

}  // namespace ws::desktop
