#pragma once
// Textures and meshes as the passes hold them: opaque handles that only the renderer that made
// them can draw with or free. The empty texture means "no picture" (the renderer draws plain
// white); the empty mesh draws nothing.
#include <cstdint>

namespace ws::desktop {

class TextureId {
public:
    TextureId() = default;
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const TextureId&) const = default;

private:
    friend class GlRenderer;
    explicit TextureId(uint32_t id) : id_(id) {}
    uint32_t id_ = 0;
};

class MeshId {
public:
    MeshId() = default;
    explicit operator bool() const { return vertices_ != 0; }
    int triangles() const { return count_ / 3; }

private:
    friend class GlRenderer;
    uint32_t array_ = 0, vertices_ = 0;
    int count_ = 0;
};

}  // namespace ws::desktop
