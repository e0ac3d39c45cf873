#pragma once
// Draws content models (ModelAsset) with their materials: base colour, base-colour texture,
// emissive glow, the world's sun, ambient light and fog. The parts of a node that always look
// the same are merged into one vertex-coloured batch, so a model costs about one draw per node;
// parts that a skin can change, and textured parts, are drawn on their own. Everything goes
// through the renderer: its lighting program, its textures and meshes.
#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "desktop/GlRenderer.h"
#include "desktop/GlShader.h"
#include "desktop/ModelAsset.h"

namespace ws::desktop {

class ModelRenderer {
public:
    explicit ModelRenderer(GlRenderer& r) : r_(r) {}
    ModelRenderer(const ModelRenderer&) = delete;
    ModelRenderer& operator=(const ModelRenderer&) = delete;
    ~ModelRenderer();

    // The camera and light of what follows.
    void Begin(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye, const Lighting& light);
    // Draws the model at `world` in `pose` (the rest pose when null), with skin `variant`
    // (-1: its own look). `glow` is added (a hit flash). `depth` places it in a sorted world
    // (GlRenderer::BeginSorted).
    void Draw(const ModelAsset& model, const glm::mat4& world, const ModelPose* pose, int variant,
              glm::vec3 glow = glm::vec3(0), DrawDepth depth = {});
    // Draws one batch of points as soft, additive, camera-facing squares (sparks, blood, flashes):
    // xyz and size in metres, and an rgba colour.
    using Particle = desktop::Particle;
    void DrawParticles(const std::vector<Particle>& particles) { r_.DrawParticles(particles); }

private:
    struct Batch {
        MeshId mesh;
        int part = -1;  // -1: merged parts of fixed look
    };
    struct Gpu {
        std::vector<std::vector<Batch>> nodes;
        std::vector<TextureId> textures;
    };
    const Gpu& Upload(const ModelAsset& model);

    GlRenderer& r_;
    std::map<const ModelAsset*, Gpu> gpu_;
};

}  // namespace ws::desktop
