#pragma once
// Limits of the web requests the game sends. Part of RuntimeConfig.
#include <cstddef>

namespace ws::engine {

struct WebSettings {
    size_t maxTextBytes = size_t(1) << 20;       // 1 MiB: a text answer past this is cut off as too large
    size_t maxPictureBytes = size_t(8) << 20;    // 8 MiB of encoded picture
    int maxPictureSide = 1024;                   // a tile is a few hundred pixels wide
    size_t maxPictureMemory = size_t(32) << 20;  // rgba of all downloaded pictures alive at once
    long timeoutMs = 10000;                      // whole request, redirects included
    long connectTimeoutMs = 5000;
    long maxRedirects = 5;
};

}  // namespace ws::engine
