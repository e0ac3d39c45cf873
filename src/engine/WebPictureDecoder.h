#pragma once
// Decodes a downloaded picture (PNG or JPEG) into rgba pixels. Safe to call from any thread.
#include <string>
#include <string_view>

#include "platform/Assets.h"

namespace ws::engine {

class WebPictureDecoder {
public:
    // True with `out` filled (named `name`), or false with `error` saying why. Pictures of more
    // than `maxPixels` pixels are refused before any pixel memory is taken.
    static bool Decode(std::string_view bytes, long maxPixels, const std::string& name, Sprite& out,
                       std::string& error);
};

}  // namespace ws::engine
