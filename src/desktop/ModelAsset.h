#pragma once
// A model of the content (content/models/NAME.glb) as the front-end draws it: its node tree with
// rest transforms, a triangle list per material on each node, its materials and skin variants,
// and its animation clips. Loaded with tinygltf and kept on the CPU; the GPU copy belongs to the
// model renderer.
//
// glTF is right-handed with +z forward; the world is left-handed with +z forward, so the loader
// mirrors x (positions, normals, rotations, keys), and a model shows in the world as it does in
// any glTF viewer.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ws::desktop {

struct ModelVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct ModelMaterial {
    std::string name;
    glm::vec4 color{1};
    glm::vec3 emissive{0};
    int texture = -1;  // index into ModelAsset::textures
    bool blend = false;
};

struct ModelTexture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool smooth = false;
};

// The triangles of one glTF primitive.
struct ModelPart {
    int material = 0;
    std::vector<ModelVertex> vertices;  // three per triangle
    // Per variant index, the material it shows instead (absent: `material`).
    std::map<int, int> variantMaterial;
    int MaterialFor(int variant) const;
};

struct ModelNode {
    std::string name;
    int parent = -1;
    glm::vec3 t{0};
    glm::quat r{1, 0, 0, 0};
    glm::vec3 s{1};
    std::vector<int> parts;  // indices into ModelAsset::parts
};

// A pose: every node's local transform.
struct ModelPose {
    std::vector<glm::vec3> t;
    std::vector<glm::quat> r;
    std::vector<glm::vec3> s;
};

struct ModelClip {
    enum class Path { Translation, Rotation, Scale };
    struct Channel {
        int node = 0;
        Path path = Path::Rotation;
        std::vector<float> times;
        std::vector<glm::vec4> values;  // xyz (and w for rotations)
    };
    std::string name;
    float length = 0;
    std::vector<Channel> channels;
};

class ModelAsset {
public:
    // Reads a .glb file; null with the reason in `error` when it cannot be used.
    static std::unique_ptr<ModelAsset> Load(const std::string& file, std::string& error);
    static std::unique_ptr<ModelAsset> FromMemory(const std::vector<uint8_t>& glb, std::string& error);

    std::string name;
    std::vector<ModelNode> nodes;  // parents before children
    std::vector<ModelPart> parts;
    std::vector<ModelMaterial> materials;
    std::vector<ModelTexture> textures;
    std::vector<std::string> variants;
    std::vector<ModelClip> clips;
    float bound = 0;                       // radius about the origin that holds the model at rest
    glm::vec3 boundsMin{0}, boundsMax{0};  // the box that holds it at rest

    int FindNode(std::string_view n) const;
    int FindVariant(std::string_view v) const;  // -1: none of that name
    const ModelClip* FindClip(std::string_view c) const;

    ModelPose RestPose() const;
    // The clip's pose at `time` (wrapped when `loop`, else held at the end) over `out`, mixed in
    // with `weight` (1: the clip alone; less blends from what `out` holds).
    void Sample(const ModelClip& clip, float time, bool loop, float weight, ModelPose& out) const;
    // Each node's transform in the model's space.
    void NodeMatrices(const ModelPose& pose, std::vector<glm::mat4>& out) const;
};

}  // namespace ws::desktop
