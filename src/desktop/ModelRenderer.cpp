#include "desktop/ModelRenderer.h"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace ws::desktop {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aEmissive;
uniform mat4 uModel, uViewProj;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmissive;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormal * aNormal;
    vUv = aUv;
    vColor = aColor;
    vEmissive = aEmissive;
    gl_Position = uViewProj * w;
})";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmissive;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uEmissive, uSunDir, uSun, uAmbient, uFog, uEye;
uniform vec2 uFogRange;
out vec4 oColor;
void main() {
    vec4 base = vColor * uColor * texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uSunDir), 0.0);
    // Light bounced off the ground and the walls keeps shaded faces from going flat.
    float bounce = 0.25 * max(dot(n, vec3(0.0, -1.0, 0.0)), 0.0) + 0.15 * (1.0 - abs(n.y));
    vec3 lit = base.rgb * (uAmbient + uSun * diffuse + uAmbient * bounce) + vEmissive + uEmissive;
    float d = distance(vWorld, uEye);
    float fog = clamp((d - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    // Glowing things carry further through the fog.
    fog *= 1.0 - 0.5 * clamp(length(vEmissive + uEmissive), 0.0, 1.0);
    oColor = vec4(mix(lit, uFog, fog), base.a);
})";

const char* kParticleVertex = R"(#version 330 core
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

const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 oColor;
void main() {
    float a = clamp(1.0 - length(vCorner) * 2.0, 0.0, 1.0);
    oColor = vec4(vColor.rgb * vColor.a * a, 0.0);
})";

}  // namespace

ModelRenderer::~ModelRenderer() {
    for (auto& [asset, gpu] : gpu_) {
        for (auto& node : gpu.nodes)
            for (auto& b : node) {
                glDeleteBuffers(1, &b.vbo);
                glDeleteVertexArrays(1, &b.vao);
            }
        if (!gpu.textures.empty()) glDeleteTextures(GLsizei(gpu.textures.size()), gpu.textures.data());
    }
    if (white_) glDeleteTextures(1, &white_);
    if (particleVbo_) glDeleteBuffers(1, &particleVbo_);
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
}

bool ModelRenderer::Init(std::string& error) {
    if (!shader_.Build(kVertex, kFragment, error)) return false;
    if (!particleShader_.Build(kParticleVertex, kParticleFragment, error)) return false;
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    return true;
}

void ModelRenderer::Begin(const glm::mat4& view, const glm::mat4& projection, glm::vec3 eye,
                          const Lighting& light) {
    view_ = view;
    viewProj_ = projection * view;
    projection_ = projection;
    eye_ = eye;
    light_ = light;
}

const ModelRenderer::Gpu& ModelRenderer::Upload(const ModelAsset& model) {
    auto found = gpu_.find(&model);
    if (found != gpu_.end()) return found->second;
    Gpu gpu;
    for (const auto& t : model.textures) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // glTF's first image row is the top, as texture coordinates (0, 0) expect.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        gpu.textures.push_back(id);
    }
    for (const auto& node : model.nodes) {
        std::vector<Batch> batches;
        std::vector<Vertex> merged;
        for (int p : node.parts) {
            const ModelPart& part = model.parts[p];
            const ModelMaterial& m = model.materials[part.material];
            bool own = m.texture >= 0 || m.blend || !part.variantMaterial.empty();
            std::vector<Vertex> vs;
            for (const auto& v : part.vertices)
                vs.push_back({v.position, v.normal, v.uv, own ? glm::vec4(1) : m.color,
                              own ? glm::vec3(0) : m.emissive});
            if (own)
                batches.push_back(MakeBatch(vs, p));
            else
                merged.insert(merged.end(), vs.begin(), vs.end());
        }
        if (!merged.empty()) batches.insert(batches.begin(), MakeBatch(merged, -1));
        gpu.nodes.push_back(std::move(batches));
    }
    return gpu_.emplace(&model, std::move(gpu)).first->second;
}

void ModelRenderer::Draw(const ModelAsset& model, const glm::mat4& world, const ModelPose* pose, int variant,
                         glm::vec3 glow) {
    const Gpu& gpu = Upload(model);
    static thread_local std::vector<glm::mat4> nodes;
    model.NodeMatrices(pose ? *pose : model.RestPose(), nodes);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    shader_.Use();
    glUniformMatrix4fv(shader_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    glm::vec3 sun = glm::normalize(light_.sunDirection);
    glUniform3f(shader_.Uniform("uSunDir"), sun.x, sun.y, sun.z);
    glUniform3f(shader_.Uniform("uSun"), light_.sun.r, light_.sun.g, light_.sun.b);
    glUniform3f(shader_.Uniform("uAmbient"), light_.ambient.r, light_.ambient.g, light_.ambient.b);
    glUniform3f(shader_.Uniform("uFog"), light_.fog.r, light_.fog.g, light_.fog.b);
    glUniform3f(shader_.Uniform("uEye"), eye_.x, eye_.y, eye_.z);
    glUniform2f(shader_.Uniform("uFogRange"), light_.fogStart, light_.fogEnd);
    glUniform1i(shader_.Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    GLint uModel = shader_.Uniform("uModel"), uNormal = shader_.Uniform("uNormal"),
          uColor = shader_.Uniform("uColor"), uEmissive = shader_.Uniform("uEmissive");
    for (size_t n = 0; n < gpu.nodes.size(); ++n) {
        if (gpu.nodes[n].empty()) continue;
        glm::mat4 m = world * nodes[n];
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(m)));
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(m));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(normal));
        for (const Batch& b : gpu.nodes[n]) {
            glm::vec4 color(1);
            glm::vec3 emissive = glow;
            GLuint tex = white_;
            if (b.part >= 0) {
                const ModelMaterial& mat = model.materials[model.parts[b.part].MaterialFor(variant)];
                color = mat.color;
                emissive += mat.emissive;
                if (mat.texture >= 0) tex = gpu.textures[mat.texture];
                if (mat.blend) {
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                } else {
                    glDisable(GL_BLEND);
                }
            }
            glBindTexture(GL_TEXTURE_2D, tex);
            glUniform4f(uColor, color.r, color.g, color.b, color.a);
            glUniform3f(uEmissive, emissive.r, emissive.g, emissive.b);
            glBindVertexArray(b.vao);
            glDrawArrays(GL_TRIANGLES, 0, b.count);
            ++drawCalls_;
            triangles_ += b.count / 3;
        }
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void ModelRenderer::DrawParticles(const std::vector<Particle>& particles) {
    if (particles.empty()) return;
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
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);  // light adds up: sparks and flashes glow
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vs.size()));
    ++drawCalls_;
    triangles_ += int(vs.size() / 3);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

ModelRenderer::Batch ModelRenderer::MakeBatch(const std::vector<Vertex>& v, int part) {
    Batch b;
    b.part = part;
    b.count = GLsizei(v.size());
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, color));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, emissive));
    glBindVertexArray(0);
    return b;
}

}  // namespace ws::desktop
