#pragma once
// The renderer on OpenGL 3.3 core (desktop) or OpenGL ES 3.0 (WebGL 2): lit, fogged meshes and
// models in the world with one lighting program, soft additive particles, and a batch of
// screen-space quads (panels with rounded corners, rings, textured pictures, glyphs) for the
// interface. Every draw of a frame goes through it, so it counts what each frame draws. Passes
// hold its textures and meshes as opaque handles (desktop/RenderHandles.h).
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "desktop/GlShader.h"
#include "desktop/Mesh.h"
#include "desktop/RenderHandles.h"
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

// A vertex of a lit mesh made at run time (a model's batch): its own colour and glow.
struct LitVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec3 emissive;
};

// Where a draw lies from the eye, for the order of a sorted world: its bounding sphere.
struct DrawDepth {
    float centre = 0;  // distance from the eye to the sphere's centre
    float radius = 0;
};

// A soft, additive, camera-facing square (sparks, blood, flashes): xyz and size in metres, rgba.
struct Particle {
    glm::vec3 position;
    float size;
    glm::vec4 color;
};

class GlRenderer {
public:
    GlRenderer() = default;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer();

    // Needs a current context of the target's OpenGL; false with the reason in `error`.
    bool Init(std::string& error);

    void BeginFrame(int width, int height, Color clear);
    const FrameStats& stats() const { return stats_; }
    // Waits until the GPU has drawn everything sent (for timing a frame).
    void Finish();

    // --- world
    void SetCamera(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye);
    void SetLighting(const Lighting& l) {
        lighting_ = l;
        NewLitFrame();
    }
    // Which part of the depth range what follows is drawn in. The weapon in hand (and the
    // sparks, tested against it alone) take the front sliver, the world the rest: the gun stays
    // over the world without clearing depth between them, and drawn first it hides the world's
    // pixels behind it from shading.
    enum class DepthLayer { Whole, Held, World };
    void SetDepthLayer(DepthLayer layer);
    // Draws into `r` (window pixels from the top left) of the frame over what is there, with its
    // own depth, until EndInset.
    void BeginInset(const Rect& r);
    void EndInset();
    // A built-in shape in one colour (blended when see-through).
    void DrawMesh(const Mesh& mesh, const glm::mat4& model, Color color, DrawDepth depth = {});
    // A batch of a model: its vertices' colours x `color` x `texture`, plus `emissive`.
    void DrawLit(const MeshId& mesh, const glm::mat4& model, glm::vec4 color, glm::vec3 emissive,
                 TextureId texture, bool blend, DrawDepth depth = {});
    // Between these the lit draws are held, then drawn in the order that shades each pixel
    // about once: opaque ones nearest first (by the far side of their sphere, so the ground and
    // other large things that everything stands on come after what stands on them, and the
    // depth test skips their hidden pixels); then the see-through ones farthest first, over them. The meshes
    // must live until EndSorted.
    void BeginSorted();
    void EndSorted();
    void DrawParticles(const std::vector<Particle>& particles);
    MeshId MakeLitMesh(const std::vector<LitVertex>& vertices);
    void DeleteMesh(MeshId& mesh);

    // --- interface, in window pixels from the top left; drawn in the order given
    // `radius` rounds the corners (pixels); `angle` (degrees, clockwise) turns the quad about its
    // centre; `uv` is the texture's rectangle (0..1) to show.
    void Quad(const Rect& rect, Color c, QuadStyle style = QuadStyle::Fill, float radius = 0,
              TextureId texture = {}, Rect uv = {0, 0, 1, 1}, float angle = 0);
    // Sends the batched quads to the GPU (before the world is drawn again, and at the end of a frame).
    void FlushQuads();

    // A texture from RGBA8 pixels (rows from the top); empty on failure. `repeat` tiles it
    // (models' textures); otherwise its edges stretch.
    TextureId MakeTexture(int width, int height, const uint8_t* rgba, bool smooth = true,
                          bool repeat = false);
    // A one-channel texture (glyph coverage).
    TextureId MakeAlphaTexture(int width, int height, const uint8_t* alpha);
    void DeleteTexture(TextureId& texture);

    // The frame as RGBA8 rows from the top.
    std::vector<uint8_t> ReadPixels(int& width, int& height) const;

private:
    void NewLitFrame() {
        litStateSet_ = false;
        for (auto& p : lit_) p.frameSet = false;
    }
    struct QuadVertex {
        float x, y, u, v;
        float r, g, b, a;
        float style, radius, lx, ly, w, h;
    };
    // The lit program, textured or not, in place with the frame's camera and light, and the
    // switches of opaque or blended drawing.
    struct LitProgram {
        GlShader shader;
        struct {
            int model, viewProj, normal, color, emissive, sunDir, sun, ambient, fog, eye, fogRange, tex;
        } u{};
        bool frameSet = false;  // the camera and the light are set in this program
    };
    LitProgram& UseLit(bool textured, bool blend);
    void DrawMeshNow(const Mesh& mesh, const glm::mat4& model, Color color);
    void DrawLitNow(const MeshId& mesh, const glm::mat4& model, glm::vec4 color, glm::vec3 emissive,
                    TextureId texture, bool blend);
    struct Held {
        const Mesh* shape;  // a built-in shape, else `mesh`
        MeshId mesh;
        glm::mat4 model;
        glm::vec4 color;
        glm::vec3 emissive;
        TextureId texture;
        bool blend;
        float key;
    };
    bool sorting_ = false;
    std::vector<Held> held_;
    void SetModel(LitProgram& p, const glm::mat4& model, glm::vec4 color, glm::vec3 emissive);
    void Count(int triangles) {
        stats_.drawCalls++;
        stats_.triangles += triangles;
    }
    GlShader particleShader_, quadShader_, ringShader_;
    LitProgram lit_[2];  // untextured, textured
    // What the lit draws left in place: after a draw of another kind, everything is set again.
    bool litStateSet_ = false;
    int litCurrent_ = -1, litBlend_ = -1;
    uint32_t litTexture_ = 0;
    uint32_t quadVao_ = 0, quadVbo_ = 0, particleVao_ = 0, particleVbo_ = 0;
    TextureId white_;
    std::vector<QuadVertex> quads_;
    TextureId quadTexture_;
    bool quadRing_ = false;  // the quads held are rings
    int width_ = 0, height_ = 0;
    glm::mat4 view_{1}, projection_{1};
    glm::vec3 eye_{0};
    Lighting lighting_;
    FrameStats stats_;
};

}  // namespace ws::desktop
