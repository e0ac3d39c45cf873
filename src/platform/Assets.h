#pragma once
// Named media that scene data refers to. The headless runtime keeps only the names (and, for
// downloaded pictures, the decoded pixels); the desktop front-end resolves them to real media.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ws {

struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

struct Sprite {
    std::string name;
    int width = 0, height = 0;
    std::shared_ptr<const std::vector<uint8_t>> rgba;  // width*height*4 bytes when decoded at run time
    bool empty() const { return name.empty() && !rgba; }
};

}  // namespace ws
