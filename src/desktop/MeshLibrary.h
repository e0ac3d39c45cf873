#pragma once
// The meshes the world is drawn with: the built-in shapes that stand in for colliders, and
// models by name. Model loaders (the content's .glb files) register what they load with `Add`;
// an object whose model is not here is drawn as its colliders.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/Mesh.h"

namespace ws::desktop {

class MeshLibrary {
public:
    MeshLibrary();

    const Mesh& box() const { return *box_; }
    const Mesh& sphere() const { return *sphere_; }
    // A capsule of this radius and height, made on first use (sizes rounded to centimetres).
    const Mesh& Capsule(float radius, float height);

    // A model by name; null when none was added under it. `variant` picks a skin when the model
    // has one of that name, else its default.
    const Mesh* Model(std::string_view name, std::string_view variant = {}) const;
    void Add(std::string name, std::unique_ptr<Mesh> mesh, std::string variant = {});

private:
    std::unique_ptr<Mesh> box_, sphere_;
    std::map<std::pair<int, int>, std::unique_ptr<Mesh>> capsules_;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Mesh>, std::less<>> models_;
};

}  // namespace ws::desktop
