#pragma once
// The renderer backend on OpenGL 3.3 core: lit, fogged meshes in the world, and a batch of
// screen-space quads (panels with rounded corners, rings, textured pictures, glyphs) for the
// interface. Counts what each frame draws.
#include <epoxy/gl.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "desktop/GlShader.h"
#include "desktop/Mesh.h"
#include "platform/Color.h"
#include "platform/RectTransform.h"

namespace ws::desktop {

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
};

// The world's lighting and fog.
struct Lighting {
    glm::vec3 sunDirection{-0.4f, -1.0f, -0.3f};  // the way the light travels
    Color sun{1, 0.95f, 0.85f, 1};
    Color ambient{0.35f, 0.35f, 0.4f, 1};
    Color fog{0.6f, 0.65f, 0.7f, 1};
    float fogStart = 30, fogEnd = 160;
};

// How a screen quad is filled.
enum class QuadStyle : int {
    Fill = 0,   // colour x texture
    Glyph = 1,  // colour with the texture's red channel as coverage
    Ring = 2,   // a ring with a gap (the loading spinner)
    Disc = 3,   // a filled circle
};

class GlRenderer {
public:
    GlRenderer() = default;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer();

    // Needs a current OpenGL 3.3 core context; false with the reason in `error`.
    bool Init(std::string& error);

    void BeginFrame(int width, int height, Color clear);
    const FrameStats& stats() const { return stats_; }
    // Draws made by other drawers of the frame (the model renderer) count here too.
    void CountDraws(int calls, int triangles) {
        stats_.drawCalls += calls;
        stats_.triangles += triangles;
    }

    // --- world
    void SetCamera(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye);
    void SetLighting(const Lighting& l) {
        lighting_ = l;
        meshStateSet_ = false;
    }
    // Clears depth only: what follows draws over the world (the held weapon).
    void ClearDepth();
    void DrawMesh(const Mesh& mesh, const glm::mat4& model, Color color);

    // --- interface, in window pixels from the top left; drawn in the order given
    // `radius` rounds the corners (pixels); `angle` (degrees, clockwise) turns the quad about its
    // centre; `uv` is the texture's rectangle (0..1) to show.
    void Quad(const Rect& r, Color c, QuadStyle style = QuadStyle::Fill, float radius = 0, GLuint texture = 0,
              Rect uv = {0, 0, 1, 1}, float angle = 0);
    // Sends the batched quads to the GPU (before the world is drawn again, and at the end of a frame).
    void FlushQuads();

    // A texture from RGBA8 pixels (rows from the top); 0 on failure.
    GLuint MakeTexture(int width, int height, const uint8_t* rgba, bool smooth = true);
    // A one-channel texture (glyph coverage).
    GLuint MakeAlphaTexture(int width, int height, const uint8_t* alpha);

    // The frame as RGBA8 rows from the top.
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;

private:
    struct QuadVertex {
        float x, y, u, v;
        float r, g, b, a;
        float style, radius, lx, ly, w, h;
    };
    GlShader meshShader_, quadShader_;
    struct {
        GLint model, viewProj, normal, color, sunDir, sun, ambient, fog, eye, fogRange;
    } u_{};
    bool meshStateSet_ = false;  // the mesh program and its per-frame values are in place
    GLuint quadVao_ = 0, quadVbo_ = 0, white_ = 0;
    std::vector<QuadVertex> quads_;
    GLuint quadTexture_ = 0;
    int width_ = 0, height_ = 0;
    glm::mat4 view_{1}, projection_{1};
    glm::vec3 eye_{0};
    Lighting lighting_;
    FrameStats stats_;
};

}  // namespace ws::desktop
