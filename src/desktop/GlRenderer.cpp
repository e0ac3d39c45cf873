/*
 * Draws the world's lit meshes, its particles and the interface's quads with OpenGL. Init comes
 * first, then each frame starts with BeginFrame and sets its camera before world draws. Lit draws
 * go out at once, or are held between BeginSorted and EndSorted and then drawn in depth order.
 * Quads collect in a batch that FlushQuads sends when the texture or program changes or another
 * kind of draw begins. Lit draws skip OpenGL calls whose state they remember, so code that changes
 * that state must also reset the remembered values.
 */
#include "desktop/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "desktop/Gl.h"

namespace ws::desktop {

namespace {

// One lighting source for everything lit in the world: built-in shapes (one colour, the vertex
// colour and glow left at their constant defaults) and models (vertex colours, glow and a
// base-colour texture). Built twice: with TEXTURED, and without it for the untextured draws,
// which then sample nothing.
//
// The light is worked out per vertex: the sun is directional and the ambient and bounce light
// hang on the normal alone, so on the content's flat faces (one normal a face) it is the same as
// per pixel, at a fraction of the cost under a software renderer. Only the fog, which hangs on
// the distance and runs across the large ground faces, is per pixel.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aEmissive;
uniform mat4 uModel, uViewProj;
uniform mat3 uNormal;
uniform vec4 uColor;
uniform vec3 uEmissive, uSunDir, uSun, uAmbient, uEye;
#ifdef TEXTURED
out vec2 vUv;
#endif
out vec4 vShade;    // the lit colour before the texture, and its alpha
out vec4 vGlow;     // the glow, and how much fog reaches it
out vec3 vFromEye;  // for the fog's distance
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormal * aNormal);
    float diffuse = max(dot(n, -uSunDir), 0.0);
    // Light bounced off the ground and the walls keeps shaded faces from going flat.
    float bounce = 0.25 * max(-n.y, 0.0) + 0.15 * (1.0 - abs(n.y));
    vec4 base = aColor * uColor;
    vShade = vec4(base.rgb * (uAmbient * (1.0 + bounce) + uSun * diffuse), base.a);
    vec3 glow = aEmissive + uEmissive;
    // Glowing things carry further through the fog.
    vGlow = vec4(glow, 1.0 - 0.5 * clamp(length(glow), 0.0, 1.0));
    vFromEye = w.xyz - uEye;
#ifdef TEXTURED
    vUv = aUv;
#endif
    gl_Position = uViewProj * w;
})";

// The texture scales the lit colour but not the glow, so glowing parts stay bright on a dark
// texture. Fog grows linearly: with a start of 50 and an end of 150, a point at 100 is half
// fogged, and a glow of length 1 halves that to a quarter.
const char* kLitFragment = R"(
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
in vec4 vShade;
in vec4 vGlow;
in vec3 vFromEye;
uniform vec3 uFog;
uniform vec2 uFogRange;  // where the fog starts, and 1 / its depth
out vec4 oColor;
void main() {
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv);
    vec3 lit = vShade.rgb * t.rgb + vGlow.rgb;
    float alpha = vShade.a * t.a;
#else
    vec3 lit = vShade.rgb + vGlow.rgb;
    float alpha = vShade.a;
#endif
    float fog = clamp((length(vFromEye) - uFogRange.x) * uFogRange.y, 0.0, 1.0) * vGlow.w;
    oColor = vec4(mix(lit, uFog, fog), alpha);
})";

// The corner is added after the view transform, so a particle faces the camera from every side.
// Corners lie at plus and minus 0.5, which makes aSize the full width.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aCentre;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in float aSize;
layout(location = 3) in vec4 aColor;
uniform mat4 uView, uProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec4 c = uView * vec4(aCentre, 1.0);
    c.xy += aCorner * aSize;
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uProj * c;
})";

// Brightness falls from 1 at the centre to 0 at half the width, so the square's corners never
// show. Alpha is multiplied into the colour here because the blend only adds, and the zero alpha
// leaves the target's alpha as it was.
const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 oColor;
void main() {
    float a = clamp(1.0 - length(vCorner) * 2.0, 0.0, 1.0);
    oColor = vec4(vColor.rgb * vColor.a * a, 0.0);
})";

// Positions are pixels from the top left, and y is flipped for clip space: on an 800 by 600
// screen, (200, 150) becomes (-0.5, 0.5).
const char* kQuadVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aStyle;
layout(location = 4) in vec4 aLocal;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec2 vStyle;
out vec4 vLocal;
void main() {
    vUv = aUv;
    vColor = aColor;
    vStyle = aStyle;
    vLocal = aLocal;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
})";

// The interface's quads. A software renderer runs every side of a branch that differs between
// pixels, so the common quads (panels, pictures, glyphs, discs) share one short path with no
// branch: a disc is a panel rounded by half its side, a glyph the texture's red channel as
// coverage. The loading spinner's ring, with its costly angle, has a program of its own.
const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec2 vStyle;  // glyph (1) or not (0), and the corners' radius
in vec4 vLocal;       // position inside the quad in pixels, and the quad's size
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    vec4 t = texture(uTex, vUv);
    t = mix(t, vec4(1.0, 1.0, 1.0, t.r), vStyle.x);
    float radius = vStyle.y;
    vec2 halfSize = vLocal.zw * 0.5;
    vec2 q = abs(vLocal.xy - halfSize) - halfSize + vec2(radius);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float alpha = radius > 0.0 ? clamp(0.5 - d, 0.0, 1.0) : 1.0;
    oColor = vec4(vColor.rgb * t.rgb, vColor.a * t.a * alpha);
})";

// The ring runs from 0.62 of the radius to its edge, each side softened over one pixel; a radius
// of 50 gives an inner edge at 31. The angle comes from the position inside the quad, which does
// not turn with it, so rotating the quad moves the gap round.
const char* kRingFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in vec2 vStyle;
in vec4 vLocal;
out vec4 oColor;
void main() {
    vec2 halfSize = vLocal.zw * 0.5;
    vec2 p = vLocal.xy - halfSize;
    float r = min(halfSize.x, halfSize.y);
    float d = length(p);
    float alpha = clamp(r - d + 0.5, 0.0, 1.0) * clamp(d - r * 0.62 + 0.5, 0.0, 1.0);
    // The gap makes the turn visible; brightness fades round the ring like a comet.
    float a = atan(p.y, p.x) / 6.2831853 + 0.5;
    alpha *= smoothstep(0.0, 0.08, a) * (0.25 + 0.75 * a);
    oColor = vec4(vColor.rgb, vColor.a * alpha);
})";

}  // namespace

// Zero names are skipped, so this also works after an Init that failed early. The OpenGL context
// must still be current.
GlRenderer::~GlRenderer() {
    for (uint32_t b : {quadVbo_, particleVbo_})
        if (b) glDeleteBuffers(1, &b);
    for (uint32_t a : {quadVao_, particleVao_})
        if (a) glDeleteVertexArrays(1, &a);
    DeleteTexture(white_);
}

// Stops at the first program that does not build, with the reason passed out through `error`. The
// two lit programs share their source, and their index is 0 for untextured and 1 for textured,
// which UseLit relies on.
bool GlRenderer::Init(std::string& error) {
    for (int textured : {0, 1}) {
        LitProgram& p = lit_[textured];
        if (!p.shader.Build(kLitVertex, kLitFragment, error, textured ? "#define TEXTURED 1\n" : ""))
            return false;
        const GlShader& s = p.shader;
        // Locations are looked up once here rather than for each draw. The values are assigned by
        // position, so their order must follow the order of the fields in `u`.
        p.u = {s.Uniform("uModel"),    s.Uniform("uViewProj"), s.Uniform("uNormal"),   s.Uniform("uColor"),
               s.Uniform("uEmissive"), s.Uniform("uSunDir"),   s.Uniform("uSun"),      s.Uniform("uAmbient"),
               s.Uniform("uFog"),      s.Uniform("uEye"),      s.Uniform("uFogRange"), s.Uniform("uTex")};
    }
    if (!particleShader_.Build(kParticleVertex, kParticleFragment, error)) return false;
    if (!quadShader_.Build(kQuadVertex, kQuadFragment, error)) return false;
    if (!ringShader_.Build(kQuadVertex, kRingFragment, error)) return false;
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    // The vertex array remembers this layout and its buffer, so FlushQuads only has to bind it and
    // upload. The attribute numbers are the locations in kQuadVertex.
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    const GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, u));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, r));
    glEnableVertexAttribArray(3);
    // Reads two floats, the glyph switch and the corner radius after it, so these must stay
    // neighbours in QuadVertex. The same holds for the four floats starting at lx.
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, style));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, lx));
    glBindVertexArray(0);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Quads without a picture sample this white pixel, so plain and textured quads can share one
    // program.
    white_ = MakeTexture(1, 1, white, false);
    return bool(white_);
}

void GlRenderer::BeginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    stats_ = {};
    NewLitFrame();
    SetDepthLayer(DepthLayer::Whole);
    glViewport(0, 0, width, height);
    // Clearing depth obeys the depth mask, so writing must be on or the last frame's depth would
    // remain.
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Waits until the commands already given to OpenGL are complete. Quads still in the batch are not
// among them until FlushQuads has run.
void GlRenderer::Finish() { glFinish(); }

// Draws held since BeginSorted use the camera in place when EndSorted runs, not the one set when
// they were submitted.
void GlRenderer::SetCamera(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye) {
    NewLitFrame();
    view_ = view;
    projection_ = projection;
    eye_ = eye;
}

void GlRenderer::SetDepthLayer(DepthLayer layer) {
    FlushQuads();
    // A sliver is plenty: the held things lie between the near plane and a metre or so, where
    // the perspective's depth is finest.
    const float held = 0.02f;
    // Held things get depths 0 to 0.02 and the world 0.02 to 1, so a held thing passes the depth
    // test against any wall, however close, without clearing depth in between. Whole uses the full
    // range.
    const float lo = layer == DepthLayer::World ? held : 0, hi = layer == DepthLayer::Held ? held : 1;
#ifdef __EMSCRIPTEN__
    // OpenGL ES has only the float form of this call.
    glDepthRangef(lo, hi);
#else
    glDepthRange(lo, hi);
#endif
}

void GlRenderer::BeginInset(const Rect& r) {
    FlushQuads();
    // OpenGL counts from the bottom: in a frame 600 high, an inset at y 20 with height 100 starts
    // at 480.
    glViewport(GLint(r.x), GLint(float(height_) - r.y - r.h), GLsizei(r.w), GLsizei(r.h));
    glDepthMask(GL_TRUE);
    // The viewport does not limit a clear, so the whole frame's depth is lost. World draws that
    // must be hidden by earlier ones have to come before the inset.
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::EndInset() { glViewport(0, 0, width_, height_); }

// Makes the wanted program current and changes only the state that differs from the last lit draw,
// which keeps long runs of similar meshes cheap. SetModel sets uniforms on the current program, so
// it must follow this call.
GlRenderer::LitProgram& GlRenderer::UseLit(bool textured, bool blend) {
    // Must come before the check below, since sending quads marks the lit state as lost.
    FlushQuads();
    if (!litStateSet_) {
        // Other draws (particles, the interface) may have changed the program and the switches.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glActiveTexture(GL_TEXTURE0);
        // -1 equals neither choice, so the program and the blending are both set again below.
        litCurrent_ = litBlend_ = -1;
        litTexture_ = 0;
        litStateSet_ = true;
    }
    LitProgram& p = lit_[textured ? 1 : 0];
    if (litCurrent_ != int(textured)) {
        p.shader.Use();
        litCurrent_ = int(textured);
    }
    // Uniforms belong to a program, so each of the two keeps its own flag and gets these values at
    // its first use.
    if (!p.frameSet) {
        // The camera and the light, once per frame: the program keeps its uniforms.
        glm::mat4 vp = projection_ * view_;
        glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
        // The direction must not be zero, as it could not be normalised.
        glm::vec3 sun = glm::normalize(lighting_.sunDirection);
        glUniform3f(p.u.sunDir, sun.x, sun.y, sun.z);
        glUniform3f(p.u.sun, lighting_.sun.r, lighting_.sun.g, lighting_.sun.b);
        glUniform3f(p.u.ambient, lighting_.ambient.r, lighting_.ambient.g, lighting_.ambient.b);
        glUniform3f(p.u.fog, lighting_.fog.r, lighting_.fog.g, lighting_.fog.b);
        glUniform3f(p.u.eye, eye_.x, eye_.y, eye_.z);
        // The lower bound avoids a division by zero: when the fog ends where it starts, the factor
        // is 1000 and the fog becomes a sharp edge.
        glUniform2f(p.u.fogRange, lighting_.fogStart,
                    1.0f / std::max(lighting_.fogEnd - lighting_.fogStart, 1e-3f));
        glUniform1i(p.u.tex, 0);
        p.frameSet = true;
    }
    // Blended draws still write depth, so one drawn too early would hide what lies behind it.
    // EndSorted's order prevents that for held draws.
    if (litBlend_ != int(blend)) {
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        litBlend_ = int(blend);
    }
    return p;
}

void GlRenderer::SetModel(LitProgram& p, const glm::mat4& model, glm::vec4 color, glm::vec3 emissive) {
    glUniformMatrix4fv(p.u.model, 1, GL_FALSE, glm::value_ptr(model));
    // The inverse transpose keeps normals at right angles to faces under uneven scaling: with a
    // scale of 2 along x, the normal (1, 1, 0) turns to (0.5, 1, 0) before the shader normalises
    // it. A scale of zero on an axis has no inverse.
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(p.u.normal, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4f(p.u.color, color.r, color.g, color.b, color.a);
    glUniform3f(p.u.emissive, emissive.r, emissive.g, emissive.b);
}

// While sorting, only the mesh's address is kept, so the mesh must live until EndSorted. An opaque
// draw sorts by its far edge: ground centred at 10 with radius 50 gets key 60 and comes after a
// crate at 20 with radius 1, so the crate can hide part of it first.
void GlRenderer::DrawMesh(const Mesh& mesh, const glm::mat4& model, Color color, DrawDepth depth) {
    if (sorting_) {
        const bool blend = color.a < 1;
        held_.push_back({&mesh,
                         MeshId(),
                         model,
                         {color.r, color.g, color.b, color.a},
                         glm::vec3(0),
                         TextureId(),
                         blend,
                         blend ? depth.centre : depth.centre + depth.radius});
        return;
    }
    DrawMeshNow(mesh, model, color);
}

void GlRenderer::DrawMeshNow(const Mesh& mesh, const glm::mat4& model, Color color) {
    LitProgram& p = UseLit(false, color.a < 1);
    SetModel(p, model, {color.r, color.g, color.b, color.a}, glm::vec3(0));
    // A shape has no vertex colours or glow: the attributes' constant values stand in.
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glVertexAttrib3f(4, 0, 0, 0);
    mesh.Draw();
    Count(mesh.triangles());
}

// An empty mesh handle is ignored. A held draw keeps the mesh and texture handles, so neither may
// be deleted before EndSorted.
void GlRenderer::DrawLit(const MeshId& mesh, const glm::mat4& model, glm::vec4 color, glm::vec3 emissive,
                         TextureId texture, bool blend, DrawDepth depth) {
    if (!mesh) return;
    if (sorting_) {
        held_.push_back({nullptr, mesh, model, color, emissive, texture, blend,
                         blend ? depth.centre : depth.centre + depth.radius});
        return;
    }
    DrawLitNow(mesh, model, color, emissive, texture, blend);
}

void GlRenderer::BeginSorted() {
    held_.clear();
    sorting_ = true;
}

// Opaque draws come first with the smallest key leading, which spares shading of hidden pixels;
// blended ones follow from the largest key down, so each mixes with what is behind it. Opaque keys
// 8 and 3 with blended keys 4 and 9 are drawn as 3, 8, 9, 4. Equal keys keep the order of
// submission.
void GlRenderer::EndSorted() {
    sorting_ = false;
    std::stable_sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) {
        if (a.blend != b.blend) return b.blend;
        return a.blend ? a.key > b.key : a.key < b.key;
    });
    for (const Held& h : held_) {
        if (h.shape)
            DrawMeshNow(*h.shape, h.model, Color{h.color.r, h.color.g, h.color.b, h.color.a});
        else
            DrawLitNow(h.mesh, h.model, h.color, h.emissive, h.texture, h.blend);
    }
    held_.clear();
}

void GlRenderer::DrawLitNow(const MeshId& mesh, const glm::mat4& model, glm::vec4 color, glm::vec3 emissive,
                            TextureId texture, bool blend) {
    LitProgram& p = UseLit(bool(texture), blend);
    SetModel(p, model, color, emissive);
    // Binding is skipped when the texture is already in place, so code that binds another must
    // clear litTexture_, as MakeTexture does.
    if (texture && texture.id_ != litTexture_) {
        glBindTexture(GL_TEXTURE_2D, texture.id_);
        litTexture_ = texture.id_;
    }
    glBindVertexArray(mesh.array_);
    glDrawArrays(GL_TRIANGLES, 0, mesh.count_);
    Count(mesh.triangles());
}

// The vertices form a plain triangle list, three to a triangle with no index buffer, and are
// copied to the GPU. The attribute numbers match kLitVertex. The OpenGL objects are released
// through DeleteMesh.
MeshId GlRenderer::MakeLitMesh(const std::vector<LitVertex>& v) {
    MeshId m;
    m.count_ = int(v.size());
    glGenVertexArrays(1, &m.array_);
    glGenBuffers(1, &m.vertices_);
    glBindVertexArray(m.array_);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(LitVertex)), v.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(LitVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(LitVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(LitVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(LitVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(LitVertex, color));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(LitVertex, emissive));
    glBindVertexArray(0);
    return m;
}

// The handle is reset so that it no longer names deleted objects; other copies of it still would.
void GlRenderer::DeleteMesh(MeshId& m) {
    if (m.vertices_) glDeleteBuffers(1, &m.vertices_);
    if (m.array_) glDeleteVertexArrays(1, &m.array_);
    m = MeshId();
}

// Particles are not held by BeginSorted but drawn at once, so the opaque world must be drawn
// already if it is to hide them.
void GlRenderer::DrawParticles(const std::vector<Particle>& particles) {
    if (particles.empty()) return;
    FlushQuads();
    // The program, culling and blending change below, so the next lit draw has to set its state
    // again.
    litStateSet_ = false;
    glBindVertexArray(0);
    struct P {
        glm::vec3 centre;
        glm::vec2 corner;
        float size;
        glm::vec4 color;
    };
    std::vector<P> vs;
    vs.reserve(particles.size() * 6);
    const glm::vec2 corners[6] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                  {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
    // Each particle becomes two triangles with their own six vertices: 100 particles make 600
    // vertices and 200 triangles.
    for (const auto& p : particles)
        for (const auto& c : corners) vs.push_back({p.position, c, p.size, p.color});
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vs.size() * sizeof(P)), vs.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(P), (void*)offsetof(P, centre));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(P), (void*)offsetof(P, corner));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(P), (void*)offsetof(P, size));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(P), (void*)offsetof(P, color));
    particleShader_.Use();
    glUniformMatrix4fv(particleShader_.Uniform("uView"), 1, GL_FALSE, glm::value_ptr(view_));
    glUniformMatrix4fv(particleShader_.Uniform("uProj"), 1, GL_FALSE, glm::value_ptr(projection_));
    glEnable(GL_DEPTH_TEST);
    // Walls still hide particles, but particles do not hide each other. As their light only adds
    // up, their order makes no difference and they need no sorting.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);  // light adds up: sparks and flashes glow
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vs.size()));
    Count(int(vs.size() / 3));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GlRenderer::Quad(const Rect& rect, Color c, QuadStyle style, float radius, TextureId texture, Rect uv,
                      float angle) {
    if (rect.w <= 0 || rect.h <= 0 || c.a <= 0) return;
    // Replaced before the comparison below, so that plain quads in a row stay in one batch.
    if (!texture) texture = white_;
    const bool ring = style == QuadStyle::Ring;
    // A batch has one texture and one program, and FlushQuads reads both from the members, so it
    // must run before they change. Textures A, A, B, A in turn need three draw calls.
    if (texture != quadTexture_ || ring != quadRing_) FlushQuads();
    quadTexture_ = texture;
    quadRing_ = ring;
    Rect r = rect;
    if (style == QuadStyle::Disc) {
        // The square in the middle, rounded by half its side.
        const float side = std::min(r.w, r.h);
        const Vec2 c = r.Center();
        // The picture is cropped, not squeezed: a 200 by 100 rectangle with the full texture gives
        // a square of 100 showing the middle half of its width.
        const float du = uv.w * side / r.w, dv = uv.h * side / r.h;
        uv = {uv.x + (uv.w - du) / 2, uv.y + (uv.h - dv) / 2, du, dv};
        r = {c.x - side / 2, c.y - side / 2, side, side};
        radius = side / 2;
    }
    // A radius beyond half the shorter side would break the corner shape; 15 on a 40 by 20 quad
    // becomes 10.
    radius = std::min(radius, std::min(r.w, r.h) / 2);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    QuadVertex v[4];
    float rad = angle * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
    Vec2 centre = r.Center();
    for (int i = 0; i < 4; ++i) {
        // Corners turn about the centre, while the local position stored with them stays unturned,
        // so rounded corners turn along with the quad.
        float px = r.x + corners[i][0] * r.w - centre.x, py = r.y + corners[i][1] * r.h - centre.y;
        // y grows downwards, so this turns clockwise on screen.
        v[i] = {centre.x + px * cs - py * sn,
                centre.y + px * sn + py * cs,
                uv.x + corners[i][0] * uv.w,
                uv.y + corners[i][1] * uv.h,
                c.r,
                c.g,
                c.b,
                c.a,
                style == QuadStyle::Glyph ? 1.0f : 0.0f,
                radius,
                corners[i][0] * r.w,
                corners[i][1] * r.h,
                r.w,
                r.h};
    }
    for (int i : {0, 1, 2, 0, 2, 3}) quads_.push_back(v[i]);
}

// Sends the batch in one call, in the order the quads were added, so later ones cover earlier
// ones. Depth testing is off, which also means that quads write no depth.
void GlRenderer::FlushQuads() {
    if (quads_.empty()) return;
    litStateSet_ = false;
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up: half over half gives 0.5 + 0.5 * 0.5 =
    // 0.75, where the colour's factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GlShader& shader = quadRing_ ? ringShader_ : quadShader_;
    shader.Use();
    glUniform2f(shader.Uniform("uScreen"), float(width_), float(height_));
    glUniform1i(shader.Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, quadTexture_.id_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads_.size() * sizeof(QuadVertex)), quads_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads_.size()));
    Count(int(quads_.size() / 3));
    quads_.clear();
}

TextureId GlRenderer::MakeTexture(int width, int height, const uint8_t* rgba, bool smooth, bool repeat) {
    litTexture_ = 0;  // the binding below replaces the lit draws' texture
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // No smaller mipmap levels are made, so the filter must be one that needs none; OpenGL's
    // default would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return TextureId(t);
}

// Stores one byte a pixel in the red channel, which the quad shader reads as coverage for glyphs.
TextureId GlRenderer::MakeAlphaTexture(int width, int height, const uint8_t* alpha) {
    litTexture_ = 0;  // the binding below replaces the lit draws' texture
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are packed without padding. With the default alignment of 4, a row of 5 bytes would be
    // read as 8 and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return TextureId(t);
}

void GlRenderer::DeleteTexture(TextureId& t) {
    // OpenGL may give the freed name to a new texture, and a remembered match would then skip the
    // binding it needs. Quads waiting with this texture must be flushed before it is deleted.
    if (t.id_ == litTexture_) litTexture_ = 0;
    if (t.id_) glDeleteTextures(1, &t.id_);
    t = TextureId();
}

// Returns the frame with its top row first, at the size given to BeginFrame. Quads must be flushed
// beforehand to appear, and reading belongs before the buffer swap, after which the back buffer's
// content is undefined.
std::vector<uint8_t> GlRenderer::ReadPixels(int& width, int& height) const {
    width = width_;
    height = height_;
    std::vector<uint8_t> px(size_t(width) * height * 4), rows(px.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // OpenGL's rows start at the bottom.
    const size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(px.begin() + ptrdiff_t((height - 1 - y) * stride), stride,
                    rows.begin() + ptrdiff_t(y * stride));
    return rows;
}

}  // namespace ws::desktop
