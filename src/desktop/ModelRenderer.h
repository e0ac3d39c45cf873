#pragma once
// Draws content models (ModelAsset) with their materials: base colour, base-colour texture,
// emissive glow, the world's sun, ambient light and fog. The parts of a node that always look
// the same are merged into one vertex-coloured batch, so a model costs about one draw per node;
// parts that a skin can change, and textured parts, are drawn on their own.
#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "desktop/GlRenderer.h"
#include "desktop/GlShader.h"
#include "desktop/ModelAsset.h"

namespace ws::desktop {

class ModelRenderer {
public:
    ModelRenderer() = default;
    ModelRenderer(const ModelRenderer&) = delete;
    ModelRenderer& operator=(const ModelRenderer&) = delete;
    ~ModelRenderer();

    // Needs a current OpenGL 3.3 core context.
    bool Init(std::string& error);

    // The camera and light of what follows.
    void Begin(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye, const Lighting& light);
    // Draws the model at `world` in `pose` (the rest pose when null), with skin `variant`
    // (-1: its own look). `tint` multiplies every colour; `glow` is added (a hit flash).
    void Draw(const ModelAsset& model, const glm::mat4& world, const ModelPose* pose, int variant,
              glm::vec3 glow = glm::vec3(0));
    // Draws one batch of points as soft, additive, camera-facing squares (sparks, blood, flashes):
    // xyz and size in metres, and an rgba colour.
    struct Particle {
        glm::vec3 position;
        float size;
        glm::vec4 color;
    };
    void DrawParticles(const std::vector<Particle>& particles);

    int drawCalls() const { return drawCalls_; }
    int triangles() const { return triangles_; }
    void ResetCounts() { drawCalls_ = triangles_ = 0; }

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec3 normal;
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec3 emissive;
    };
    struct Batch {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
        int part = -1;  // -1: merged parts of fixed look
    };
    struct Gpu {
        std::vector<std::vector<Batch>> nodes;
        std::vector<GLuint> textures;
    };
    const Gpu& Upload(const ModelAsset& model);
    static Batch MakeBatch(const std::vector<Vertex>& v, int part);

    GlShader shader_, particleShader_;
    GLuint white_ = 0, particleVao_ = 0, particleVbo_ = 0;
    std::map<const ModelAsset*, Gpu> gpu_;
    glm::mat4 viewProj_{1}, view_{1}, projection_{1};
    glm::vec3 eye_{0};
    Lighting light_;
    int drawCalls_ = 0, triangles_ = 0;
};

}  // namespace ws::desktop
