/*
 * Uploads each content model to the GPU the first time it is drawn and reuses those buffers on
 * later draws. Draw gets the buffers from Upload, poses the nodes and sends every batch to the
 * shared GlRenderer, using the camera and light last given to Begin. The cache is keyed by the
 * asset's address, so an asset must keep its address and contents while this renderer is in use.
 */
#include "desktop/ModelRenderer.h"

namespace ws::desktop {

// Frees through r_, so the GlRenderer must outlive this object.
ModelRenderer::~ModelRenderer() {
    for (auto& [asset, gpu] : gpu_) {
        for (auto& node : gpu.nodes)
            for (auto& b : node) r_.DeleteMesh(b.mesh);
        for (auto& t : gpu.textures) r_.DeleteTexture(t);
    }
}

void ModelRenderer::Begin(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye,
                          const Lighting& light) {
    r_.SetCamera(view, projection, eye);
    r_.SetLighting(light);
}

const ModelRenderer::Gpu& ModelRenderer::Upload(const ModelAsset& model) {
    auto found = gpu_.find(&model);
    if (found != gpu_.end()) return found->second;
    Gpu gpu;
    // glTF's first image row is the top, as texture coordinates (0, 0) expect.
    for (const auto& t : model.textures)
        gpu.textures.push_back(r_.MakeTexture(t.width, t.height, t.rgba.data(), t.smooth, true));
    for (const auto& node : model.nodes) {
        std::vector<Batch> batches;
        std::vector<LitVertex> merged;
        for (int p : node.parts) {
            const ModelPart& part = model.parts[p];
            const ModelMaterial& m = model.materials[part.material];
            // A part drawn on its own gets its colour and glow from Draw, so its vertices stay
            // white and unlit; a fixed part has both baked in, which lets parts of different
            // materials share one mesh.
            bool own = m.texture >= 0 || m.blend || !part.variantMaterial.empty();
            std::vector<LitVertex> vs;
            for (const auto& v : part.vertices)
                vs.push_back({v.position, v.normal, v.uv, own ? glm::vec4(1) : m.color,
                              own ? glm::vec3(0) : m.emissive});
            if (own)
                batches.push_back({r_.MakeLitMesh(vs), p});
            else
                merged.insert(merged.end(), vs.begin(), vs.end());
        }
        if (!merged.empty()) batches.insert(batches.begin(), {r_.MakeLitMesh(merged), -1});
        // Pushed even when empty, so that index n here stays the same node as in NodeMatrices.
        gpu.nodes.push_back(std::move(batches));
    }
    return gpu_.emplace(&model, std::move(gpu)).first->second;
}

void ModelRenderer::Draw(const ModelAsset& model, const glm::mat4& world, const ModelPose* pose, int variant,
                         glm::vec3 glow, DrawDepth depth) {
    const Gpu& gpu = Upload(model);
    static thread_local std::vector<glm::mat4> nodes;
    model.NodeMatrices(pose ? *pose : model.RestPose(), nodes);
    for (size_t n = 0; n < gpu.nodes.size(); ++n) {
        if (gpu.nodes[n].empty()) continue;
        glm::mat4 m = world * nodes[n];
        for (const Batch& b : gpu.nodes[n]) {
            glm::vec4 color(1);
            glm::vec3 emissive = glow;
            TextureId tex;
            bool blend = false;
            // A merged batch has part -1 and keeps white plus the caller's glow, since its
            // material is already in the vertices.
            if (b.part >= 0) {
                const ModelMaterial& mat = model.materials[model.parts[b.part].MaterialFor(variant)];
                color = mat.color;
                emissive += mat.emissive;
                if (mat.texture >= 0) tex = gpu.textures[mat.texture];
                blend = mat.blend;
            }
            r_.DrawLit(b.mesh, m, color, emissive, tex, blend, depth);
        }
    }
}

}  // namespace ws::desktop
