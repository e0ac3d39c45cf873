// A model file as the window reads it (content/models/NAME.glb, which a player may replace):
// through the same loader, then every lookup the renderer makes. Whatever loads must hold only
// indices and counts that fit: materials of each part and variant, textures of each material
// with exactly their pixels, parents before children, clip channels on nodes of the model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "desktop/ModelAsset.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws::desktop;
    std::string error;
    auto model = ModelAsset::FromMemory(std::vector<uint8_t>(data, data + size), error);
    if (!model) {
        Check(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    const ModelAsset& m = *model;
    Check(!m.materials.empty());
    for (const ModelTexture& t : m.textures)
        Check(t.width > 0 && t.height > 0 && t.rgba.size() == size_t(t.width) * size_t(t.height) * 4);
    for (const ModelMaterial& mat : m.materials)
        Check(mat.texture >= -1 && mat.texture < int(m.textures.size()));
    for (size_t n = 0; n < m.nodes.size(); ++n) {
        Check(m.nodes[n].parent < int(n));
        for (int p : m.nodes[n].parts) Check(p >= 0 && p < int(m.parts.size()));
    }
    // The renderer's lookups: the part's own material, and the one each variant shows.
    for (const ModelPart& part : m.parts) {
        Check(part.vertices.size() % 3 == 0);
        for (int v = -1; v <= int(m.variants.size()); ++v) {
            const int mat = part.MaterialFor(v);
            Check(mat >= 0 && mat < int(m.materials.size()));
            const ModelMaterial& material = m.materials[size_t(mat)];
            if (material.texture >= 0) Check(!m.textures[size_t(material.texture)].rgba.empty());
        }
    }
    ModelPose pose = m.RestPose();
    for (const ModelClip& clip : m.clips) {
        for (const auto& c : clip.channels)
            Check(c.node >= 0 && c.node < int(m.nodes.size()) && !c.times.empty() &&
                  c.values.size() == c.times.size());
        m.Sample(clip, clip.length * 0.5f, true, 1, pose);
    }
    std::vector<glm::mat4> world;
    m.NodeMatrices(pose, world);
    Check(world.size() == m.nodes.size());
    return 0;
}
