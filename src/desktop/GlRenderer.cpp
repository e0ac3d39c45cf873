#include "desktop/GlRenderer.h"

#include <cmath>
#include <glm/gtc/type_ptr.hpp>

namespace ws::desktop {

namespace {

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel, uViewProj;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormal * aNormal;
    gl_Position = uViewProj * w;
})";

const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uSunDir, uSun, uAmbient, uFog, uEye;
uniform vec2 uFogRange;
out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uSunDir), 0.0);
    // A little light from below keeps faces turned away from the sun from going flat.
    float bounce = 0.25 * max(dot(n, vec3(0.0, -1.0, 0.0)), 0.0) + 0.15 * (1.0 - abs(n.y));
    vec3 lit = uColor.rgb * (uAmbient + uSun * diffuse + uAmbient * bounce);
    float d = distance(vWorld, uEye);
    float fog = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    oColor = vec4(mix(lit, uFog, fog), uColor.a);
})";

const char* kQuadVertex = R"(#version 330 core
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

const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in vec2 vStyle;
in vec4 vLocal;  // position inside the quad in pixels, and the quad's size
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    int style = int(vStyle.x + 0.5);
    vec2 halfSize = vLocal.zw * 0.5;
    vec2 p = vLocal.xy - halfSize;
    float alpha = 1.0;
    if (style == 1) {
        alpha = texture(uTex, vUv).r;
        oColor = vec4(vColor.rgb, vColor.a * alpha);
        return;
    }
    if (style == 2 || style == 3) {
        float r = min(halfSize.x, halfSize.y);
        float d = length(p);
        alpha = clamp(r - d + 0.5, 0.0, 1.0);
        if (style == 2) {
            alpha *= clamp(d - r * 0.62 + 0.5, 0.0, 1.0);
            // The gap makes the turn visible; brightness fades round the ring like a comet.
            float a = atan(p.y, p.x) / 6.2831853 + 0.5;
            alpha *= smoothstep(0.0, 0.08, a) * (0.25 + 0.75 * a);
        }
        oColor = vec4(vColor.rgb, vColor.a * alpha);
        return;
    }
    float radius = vStyle.y;
    if (radius > 0.0) {
        vec2 q = abs(p) - halfSize + vec2(radius);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        alpha = clamp(0.5 - d, 0.0, 1.0);
    }
    vec4 t = texture(uTex, vUv);
    oColor = vec4(vColor.rgb * t.rgb, vColor.a * t.a * alpha);
})";

}  // namespace

GlRenderer::~GlRenderer() {
    if (quadVbo_) glDeleteBuffers(1, &quadVbo_);
    if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
    if (white_) glDeleteTextures(1, &white_);
}

bool GlRenderer::Init(std::string& error) {
    if (!meshShader_.Build(kMeshVertex, kMeshFragment, error)) return false;
    if (!quadShader_.Build(kQuadVertex, kQuadFragment, error)) return false;
    u_ = {meshShader_.Uniform("uModel"),   meshShader_.Uniform("uViewProj"), meshShader_.Uniform("uNormal"),
          meshShader_.Uniform("uColor"),   meshShader_.Uniform("uSunDir"),   meshShader_.Uniform("uSun"),
          meshShader_.Uniform("uAmbient"), meshShader_.Uniform("uFog"),      meshShader_.Uniform("uEye"),
          meshShader_.Uniform("uFogRange")};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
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
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, style));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, lx));
    glBindVertexArray(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(1, 1, white, false);
    return white_ != 0;
}

void GlRenderer::BeginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    stats_ = {};
    meshStateSet_ = false;
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::SetCamera(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye) {
    meshStateSet_ = false;
    view_ = view;
    projection_ = projection;
    eye_ = eye;
}

void GlRenderer::ClearDepth() {
    FlushQuads();
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::DrawMesh(const Mesh& mesh, const glm::mat4& model, Color color) {
    FlushQuads();
    // Other passes (models) may have changed the program and the switches in between.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    meshShader_.Use();
    if (!meshStateSet_) {
        // The camera and the light, once per frame: the program keeps its uniforms.
        glm::mat4 vp = projection_ * view_;
        glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
        glm::vec3 sun = glm::normalize(lighting_.sunDirection);
        glUniform3f(u_.sunDir, sun.x, sun.y, sun.z);
        glUniform3f(u_.sun, lighting_.sun.r, lighting_.sun.g, lighting_.sun.b);
        glUniform3f(u_.ambient, lighting_.ambient.r, lighting_.ambient.g, lighting_.ambient.b);
        glUniform3f(u_.fog, lighting_.fog.r, lighting_.fog.g, lighting_.fog.b);
        glUniform3f(u_.eye, eye_.x, eye_.y, eye_.z);
        glUniform2f(u_.fogRange, lighting_.fogStart, lighting_.fogEnd);
        meshStateSet_ = true;
    }
    if (color.a < 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(model));
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(u_.normal, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4f(u_.color, color.r, color.g, color.b, color.a);
    mesh.Draw();
    stats_.drawCalls++;
    stats_.triangles += mesh.triangles();
}

void GlRenderer::Quad(const Rect& r, Color c, QuadStyle style, float radius, GLuint texture, Rect uv,
                      float angle) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    if (!texture) texture = white_;
    if (texture != quadTexture_) FlushQuads();
    quadTexture_ = texture;
    radius = std::min(radius, std::min(r.w, r.h) / 2);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    QuadVertex v[4];
    float rad = angle * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
    Vec2 centre = r.Center();
    for (int i = 0; i < 4; ++i) {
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
                float(int(style)),
                radius,
                corners[i][0] * r.w,
                corners[i][1] * r.h,
                r.w,
                r.h};
    }
    for (int i : {0, 1, 2, 0, 2, 3}) quads_.push_back(v[i]);
}

void GlRenderer::FlushQuads() {
    if (quads_.empty()) return;
    meshStateSet_ = false;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    quadShader_.Use();
    glUniform2f(quadShader_.Uniform("uScreen"), float(width_), float(height_));
    glUniform1i(quadShader_.Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, quadTexture_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads_.size() * sizeof(QuadVertex)), quads_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads_.size()));
    stats_.drawCalls++;
    stats_.triangles += int(quads_.size() / 3);
    quads_.clear();
}

GLuint GlRenderer::MakeTexture(int width, int height, const uint8_t* rgba, bool smooth) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

GLuint GlRenderer::MakeAlphaTexture(int width, int height, const uint8_t* alpha) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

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
