// Downloaded picture bytes as the web client decodes them. A decoded picture must be within the
// side limit with exactly its pixels counted; a refused one must keep no memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/PictureBudget.h"
#include "engine/WebPictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ws::engine;
    PictureBudget budget(size_t(8) << 20);
    ws::Sprite s;
    std::string error;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (WebPictureDecoder::Decode(bytes, 1024, budget, "fuzz", s, error)) {
        if (s.width < 1 || s.height < 1 || s.width > 1024 || s.height > 1024 || !s.rgba ||
            s.rgba->size() != size_t(s.width) * size_t(s.height) * 4 || budget.inUse() != s.rgba->size())
            std::abort();
    } else if (error.empty() || !s.empty() || budget.inUse() != 0) {
        std::abort();
    }
    return 0;
}
