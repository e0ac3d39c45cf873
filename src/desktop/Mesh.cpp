/*
 * Uploads a list of triangles to OpenGL buffers and generates the box, sphere and capsule as such
 * lists. The constructor records the vertex layout and the index buffer in the vertex array, so
 * Draw only binds that one object. The shapes are built on the CPU and go through the same
 * constructor, with sphere and capsule sharing one generator. Construction, drawing and
 * destruction all call OpenGL and need a current context.
 */
#include "desktop/Mesh.h"

#include <cmath>
#include <cstddef>

#include "desktop/Gl.h"

namespace ws::desktop {

Mesh::Mesh(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices)
    : count_(int(indices.size())) {
    // Measured from the origin, not from the middle of the vertices; an empty mesh keeps 0.
    for (const auto& v : vertices) bound_ = std::max(bound_, glm::length(v.position));
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array remembers this binding, so it has to be made while vao_ is bound; Draw
    // never binds ebo_ itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // Each attribute pointer captures the buffer now bound to GL_ARRAY_BUFFER. The shader's inputs
    // must use the same locations: 0 position, 1 normal, 2 uv.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glBindVertexArray(0);
}

Mesh::~Mesh() {
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
}

void Mesh::Draw() const {
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

std::unique_ptr<Mesh> Mesh::Box() {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Faces share no corners, which gives each its own flat normal and full 0 to 1 texture square:
    // 24 vertices and 36 indices in all.
    for (const glm::vec3& n : normals) {
        // Two axes across the face, chosen so the corners wind counter-clockwise seen from outside.
        glm::vec3 a = std::fabs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // This order makes a x b point back along n: for n = +x, a is +y and b is +z.
        glm::vec3 b = glm::cross(n, a);
        uint32_t base = uint32_t(v.size());
        const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : s)
            v.push_back({(n + a * c[0] + b * c[1]) * 0.5f, n, {c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f}});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
    }
    return std::make_unique<Mesh>(v, idx);
}

namespace {
// A sphere split at the equator; the two halves sit `halfGap` above and below the origin.
std::unique_ptr<Mesh> Rounded(float radius, float halfGap, int rings, int segments) {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    const float pi = 3.14159265f;
    // Rings from the top pole to the bottom pole; the equator ring appears twice for a capsule.
    std::vector<std::pair<float, float>> lat;  // (polar angle, y offset)
    // Both halves include the equator. The strip between its two rings is a capsule's straight
    // wall, and has no area in a sphere, where halfGap is 0.
    for (int r = 0; r <= rings; ++r) lat.push_back({pi / 2 * r / rings, halfGap});
    for (int r = 0; r <= rings; ++r) lat.push_back({pi / 2 + pi / 2 * r / rings, -halfGap});
    for (size_t r = 0; r < lat.size(); ++r) {
        // One column more than there are segments: the last lies on the first but has u = 1, so
        // the texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * pi * s / segments;
            glm::vec3 n(std::sin(lat[r].first) * std::cos(phi), std::cos(lat[r].first),
                        std::sin(lat[r].first) * std::sin(phi));
            v.push_back({n * radius + glm::vec3(0, lat[r].second, 0),
                         n,
                         {float(s) / segments, float(r) / lat.size()}});
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t r = 0; r + 1 < lat.size(); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            uint32_t a = r * row + s, b = a + row;
            // Counter-clockwise seen from outside.
            idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return std::make_unique<Mesh>(v, idx);
}
}  // namespace

// Rounded counts rings per half, so the default 12 becomes 6.
std::unique_ptr<Mesh> Mesh::Sphere(int rings, int segments) { return Rounded(0.5f, 0, rings / 2, segments); }

// With radius 0.5 and height 2 the halves move 0.5 up and down, putting the tips at 1 and -1. A
// height below twice the radius gives a plain sphere.
std::unique_ptr<Mesh> Mesh::Capsule(float radius, float height, int rings, int segments) {
    return Rounded(radius, std::max(0.0f, height / 2 - radius), rings, segments);
}

}  // namespace ws::desktop
