#pragma once
// What a model file may ask of the game before any of it is believed. Models in content/ are
// files a player may replace, so the loader treats them as outside input: a size and a JSON
// nesting limit before the glTF parser sees the file, outside files only by a plain name in the
// model's own folder, pictures checked for size before they are decoded, and limits on what the
// model holds. ModelAsset's loader calls these; a model that breaks one is refused with the
// reason, like a missing one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PictureBudget.h"

namespace tinygltf {
class TinyGLTF;
struct Image;
}  // namespace tinygltf

namespace ws::desktop {

struct ModelLimits {
    static constexpr size_t kFileBytes = 64u << 20;      // the .glb, and each outside buffer
    static constexpr size_t kJsonBytes = 16u << 20;      // its JSON chunk
    static constexpr int kJsonDepth = 64;                // nesting of [ and { in the JSON
    static constexpr int kTextureSide = 4096;            // a picture's width and height
    static constexpr size_t kTextureBytes = 256u << 20;  // all pictures decoded, RGBA
    static constexpr size_t kNodes = 4096;
    static constexpr size_t kVertices = 3u << 20;  // drawn vertices, three per triangle
    static constexpr size_t kKeys = 1u << 20;      // animation keys, all channels
};

// Checks the GLB container and its JSON chunk (size, nesting) before parsing: "" or the reason.
std::string CheckGlb(const std::vector<uint8_t>& glb);

// What the parser may read besides the file: outside buffers and pictures only as a plain file
// name in `folder` (empty: none at all), pictures decoded only within the limits. Lives as long
// as the parse it is set on.
class ModelReadRules {
public:
    explicit ModelReadRules(std::string folder) : folder_(std::move(folder)) {}
    ModelReadRules(const ModelReadRules&) = delete;
    ModelReadRules& operator=(const ModelReadRules&) = delete;
    void SetOn(tinygltf::TinyGLTF& loader);

    // Decodes a picture's bytes into `image` (RGBA, within the limits): false with the reason.
    bool DecodeInto(tinygltf::Image& image, const unsigned char* bytes, size_t size, std::string& why);

    // The file a URI resolved to, when it is one the model may read: "" or the reason.
    std::string Refusal(const std::string& path) const;

    std::string folder_;
    engine::PictureBudget budget{ModelLimits::kTextureBytes};  // all the model's pictures
    std::string refused;  // the first outside file refused, for the error
};

}  // namespace ws::desktop
