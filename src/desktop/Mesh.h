#pragma once
// A triangle mesh on the GPU: positions and normals (and texture coordinates for models), in
// the object's own space, drawn by GlRenderer::DrawMesh. The built-in shapes stand in for objects whose model
// is missing.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace ws::desktop {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

class Mesh {
public:
    Mesh(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    void Draw() const;
    int triangles() const { return count_ / 3; }
    // Radius of a sphere about the origin holding every vertex (for culling).
    float bound() const { return bound_; }

    // A unit cube centred on the origin, a sphere of radius 0.5, and a capsule along y of the
    // given radius and full height (caps included).
    static std::unique_ptr<Mesh> Box();
    static std::unique_ptr<Mesh> Sphere(int rings = 12, int segments = 16);
    static std::unique_ptr<Mesh> Capsule(float radius, float height, int rings = 6, int segments = 14);

private:
    uint32_t vao_ = 0, vbo_ = 0, ebo_ = 0;
    int count_ = 0;
    float bound_ = 0;
};

}  // namespace ws::desktop
