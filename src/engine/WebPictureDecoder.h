#pragma once
// Decodes a downloaded picture (PNG or JPEG) into rgba pixels. The bytes come from a server and
// are hostile: they go only to decoders that are maintained and fuzzed for exactly that (libpng,
// libjpeg-turbo), and only the two formats the promotion tiles need are accepted. Safe to call
// from any thread.
#include <string>
#include <string_view>

#include "engine/PictureBudget.h"
#include "platform/Assets.h"

namespace ws::engine {

class WebPictureDecoder {
public:
    // True with `out` filled (named `name`), or false with `error` saying why. A PNG of more than
    // `maxSide` pixels on a side is refused, a JPEG decoded at 1/2, 1/4 or 1/8 of its size so that
    // it fits (refused when even that does not), before any pixel memory is taken; the pixels
    // are taken from `budget`.
    static bool Decode(std::string_view bytes, int maxSide, PictureBudget& budget, const std::string& name,
                       Sprite& out, std::string& error);
};

}  // namespace ws::engine
