#include "engine/WebPictureDecoder.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

// Promotion pictures are PNG or JPEG; the other decoders are left out.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>

namespace ws::engine {

bool WebPictureDecoder::Decode(std::string_view bytes, long maxPixels, const std::string& name, Sprite& out,
                               std::string& error) {
    if (bytes.empty()) {
        error = "the answer is empty";
        return false;
    }
    if (bytes.size() > size_t(INT_MAX)) {
        error = "the answer is too large to decode";
        return false;
    }
    auto data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = int(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
        error = std::string("not a PNG or JPEG picture (") + stbi_failure_reason() + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || int64_t(w) * int64_t(h) > int64_t(maxPixels)) {
        error = "the picture is " + std::to_string(w) + "x" + std::to_string(h) + ", over the limit of " +
                std::to_string(maxPixels) + " pixels";
        return false;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, len, &w, &h, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) {
        error = std::string("the picture does not decode (") + stbi_failure_reason() + ")";
        return false;
    }
    const stbi_uc* p = pixels.get();
    out = Sprite{};
    out.name = name;
    out.width = w;
    out.height = h;
    out.rgba = std::make_shared<const std::vector<uint8_t>>(p, p + size_t(w) * size_t(h) * 4);
    return true;
}

}  // namespace ws::engine
