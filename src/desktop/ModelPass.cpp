#include "desktop/ModelPass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Runtime.h"
#include "platform/Material.h"
#include "platform/RectTransform.h"
#include "platform/Renderer.h"
#include "platform/Time.h"

namespace ws::desktop {

namespace {

glm::vec3 G(Vec3 v) { return {v.x, v.y, v.z}; }

glm::mat4 ObjectMatrix(const GameObject& go) {
    const Transform& t = go.transform();
    Quat q = t.rotation();
    glm::vec3 s(1);
    for (const GameObject* g = &go; g; g = g->parent()) s *= G(g->transform().localScale());
    return glm::translate(glm::mat4(1), G(t.position())) * glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)) *
           glm::scale(glm::mat4(1), s);
}

// A skin's texture is named "tex_<model>_<skin>"; the model shows the variant <skin>.
int VariantOf(const ModelAsset& model, const Renderer& r) {
    if (!r.variant.empty()) return model.FindVariant(r.variant);
    const Material* m = r.sharedMaterial.get();
    if (!m) return -1;
    const std::string& tex = m->mainTexture.name;
    std::string prefix = "tex_" + model.name + "_";
    return tex.rfind(prefix, 0) == 0 ? model.FindVariant(std::string_view(tex).substr(prefix.size())) : -1;
}

}  // namespace

const ModelAsset* ModelPass::ModelOf(const GameObject& go, int& variant) {
    const Renderer* r = go.GetComponent<Renderer>();
    if (!r || !r->enabled() || r->model.empty()) return nullptr;
    const ModelAsset* m = library_.Find(r->model);
    if (m) variant = VariantOf(*m, *r);
    return m;
}

void ModelPass::Note(const ModelAsset& model, int variant, const glm::mat4& viewProj, const glm::mat4& world,
                     float x0, float y0, float width, float height) {
    float lx = 1e9f, ly = 1e9f, hx = -1e9f, hy = -1e9f;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 c((i & 1) ? model.boundsMax.x : model.boundsMin.x,
                    (i & 2) ? model.boundsMax.y : model.boundsMin.y,
                    (i & 4) ? model.boundsMax.z : model.boundsMin.z);
        glm::vec4 clip = viewProj * world * glm::vec4(c, 1);
        if (clip.w <= 0.01f) return;  // partly behind the eye: no clean rectangle
        float sx = x0 + (clip.x / clip.w * 0.5f + 0.5f) * width,
              sy = y0 + (0.5f - clip.y / clip.w * 0.5f) * height;
        lx = std::min(lx, sx), ly = std::min(ly, sy), hx = std::max(hx, sx), hy = std::max(hy, sy);
    }
    // Inside the viewport it was drawn in (a stand's inset clips it) and the frame.
    lx = std::max(lx, std::max(x0, 0.0f)), ly = std::max(ly, std::max(y0, 0.0f));
    hx = std::min(hx, std::min(x0 + width, width_)), hy = std::min(hy, std::min(y0 + height, height_));
    if (hx <= lx || hy <= ly) return;
    Drawn d{model.name, lx, ly, hx - lx, hy - ly, {}};
    for (const auto& part : model.parts) {
        const ModelMaterial& m = model.materials[part.MaterialFor(variant)];
        glm::vec3 c(m.color);
        if (m.texture >= 0) {  // the picture's mean colour
            const auto& t = model.textures[m.texture];
            glm::vec3 sum(0);
            for (size_t i = 0; i + 3 < t.rgba.size(); i += 4)
                sum += glm::vec3(t.rgba[i], t.rgba[i + 1], t.rgba[i + 2]);
            c *= sum / (255.0f * float(t.rgba.size() / 4));
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                      int(c.b * 255 + 0.5f));
        if (std::find(d.colors.begin(), d.colors.end(), hex) == d.colors.end()) d.colors.push_back(hex);
    }
    drawnList_.push_back(std::move(d));
}

void ModelPass::Begin(const CameraView& cam, const Lighting& light, GameObject* body) {
    gl_.FlushQuads();
    drawn_ = 0;
    eye_ = cam.eye;
    viewProj_ = cam.projection * cam.view;
    fogEnd_ = light.fogEnd;
    width_ = cam.width;
    height_ = cam.height;
    renderer_.Begin(cam.view, cam.projection, cam.eye, light);
    PlayerCharacter* player = body ? body->GetComponent<PlayerCharacter>() : nullptr;
    if (player != player_.get()) lastHealth_ = -1;
    player_ = player;
    double now = Time::time();
    effects_.Update(float(std::clamp(now - lastTime_, 0.0, 0.1)));
    lastTime_ = now;
    if (player) {
        if (lastHealth_ >= 0 && player->hitPoints < lastHealth_)
            effects_.Hurt(lastHealth_ - player->hitPoints, player->maximumHitPoints);
        lastHealth_ = player->hitPoints;
        animator_.BeginFrame(body->transform().position());
    }
}

bool ModelPass::InsideModel(const GameObject& go) {
    int v = -1;
    for (const GameObject* p = go.parent(); p; p = p->parent())
        if (ModelOf(*p, v)) return true;
    return false;
}

bool ModelPass::Draw(GameObject& go, const CameraView& cam) {
    int variant = -1;
    const ModelAsset* model = ModelOf(go, variant);
    if (!model) return false;
    glm::mat4 m = ObjectMatrix(go);
    float scale =
        std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    glm::vec3 centre(m[3]);
    float radius = model->bound * scale;
    if (!cam.SphereVisible(centre, radius)) return true;
    // Past the fog's end nothing shows but fog: no need to draw it.
    if (glm::length(centre - eye_) - radius > fogEnd_) return true;
    const ModelPose* pose = animator_.Pose(go, *model, Time::time());
    // Its place in the world's order: the sphere round its box, tighter than the one round its
    // origin.
    const glm::vec3 boxCentre(m * glm::vec4((model->boundsMin + model->boundsMax) * 0.5f, 1));
    const float boxRadius = glm::length(model->boundsMax - model->boundsMin) * 0.5f * scale;
    renderer_.Draw(*model, m, pose, variant, glm::vec3(0), {glm::length(boxCentre - eye_), boxRadius});
    Note(*model, variant, viewProj_, m, 0, 0, width_, height_);
    ++drawn_;
    return true;
}

bool ModelPass::DrawHeld(const glm::mat4& camera, const Weapon& weapon, const PlayerCharacter& player) {
    int variant = -1;
    const ModelAsset* gun = ModelOf(weapon.gameObject(), variant);
    if (!gun) return false;
    glm::mat4 at =
        held_.Draw(renderer_, library_, camera, weapon, player, *gun, variant, Time::time(), effects_);
    Note(*gun, variant, viewProj_, at, 0, 0, width_, height_);
    return true;
}

void ModelPass::End(float width, float height) {
    gl_.SetDepthLayer(GlRenderer::DepthLayer::Held);
    effects_.DrawWorld(renderer_);
    effects_.DrawHeld(renderer_);
    gl_.SetDepthLayer(GlRenderer::DepthLayer::Whole);
    animator_.EndFrame();
    effects_.DrawScreen(gl_, width, height);
}

namespace {

// The interface's 3D models (the shop's guns) live under the canvas; the rest of a menu scene's
// models are its backdrop.
bool OnCanvas(const GameObject& go) {
    for (const GameObject* p = go.parent(); p; p = p->parent())
        if (p->name() == "Canvas") return true;
    return false;
}

}  // namespace

namespace {
// A studio's light: from the front and above, bright shadows, no fog.
Lighting StudioLight() {
    Lighting light;
    light.sunDirection = glm::vec3(0.3f, -0.6f, 0.75f);
    light.sun = Color{1.0f, 0.97f, 0.9f, 1};
    light.ambient = Color{0.45f, 0.47f, 0.52f, 1};
    light.fogStart = 500;
    light.fogEnd = 1000;
    return light;
}
}  // namespace

void ModelPass::Backdrop(engine::Runtime& rt, float width, float height) {
    const Lighting light = StudioLight();
    // The backdrop (the menu's soldier, 3 m ahead) stands at the left of the screen, beside the
    // buttons.
    // Narrower than 16:9 the view keeps the scene's 16:9 width (a 50 degree height there), so the
    // soldier is not cut at the left edge, and it moves left as far as the narrower margin beside
    // the buttons needs (the armory button's left edge is 350 reference pixels left of the centre).
    const float aspect = width / std::max(height, 1.0f), wide = 16.0f / 9.0f;
    const float tan25 = std::tan(glm::radians(25.0f));
    const float tanH = tan25 * std::max(aspect, wide), tanV = tanH / aspect;
    const float refWidth = width / RectTransform::CanvasScale(width, height);
    const float margin = (refWidth / 2 - 350) / refWidth;  // of the width, left of the buttons
    const float reach = 0.195f;                            // the soldier's right edge at 16:9, of the width
    const float shift = std::max(0.0f, reach - (margin - 0.01f)) * 2 * 3 * tanH;
    CameraView cam;
    cam.width = width;
    cam.height = height;
    cam.eye = glm::vec3(1.3f + shift, 1.0f, 0);
    cam.view = glm::lookAtLH(cam.eye, glm::vec3(1.3f + shift, 0.95f, 3), glm::vec3(0, 1, 0));
    cam.projection = glm::perspectiveLH_NO(2 * std::atan(tanV), aspect, 0.05f, 100.0f);
    gl_.FlushQuads();
    width_ = width;
    height_ = height;
    double now = Time::unscaledTime();
    for (const auto& go : rt.world().Objects()) {
        if (go->destroyed() || !go->activeInHierarchy() || OnCanvas(*go)) continue;
        int variant = -1;
        const ModelAsset* model = ModelOf(*go, variant);
        if (!model) continue;
        const ModelPose* pose = animator_.Pose(*go, *model, now);
        renderer_.Begin(cam.view, cam.projection, cam.eye, light);
        renderer_.Draw(*model, ObjectMatrix(*go), pose, variant);
        Note(*model, variant, cam.projection * cam.view, ObjectMatrix(*go), 0, 0, width, height);
        ++drawn_;
    }
}

bool ModelPass::OnStand(engine::Runtime& rt, const Rect& stand, float width, float height) {
    const Lighting light = StudioLight();
    width_ = width;
    height_ = height;
    double now = Time::unscaledTime();
    const float x = stand.x, y = stand.y, w = stand.w, h = stand.h;
    if (w < 1 || h < 1) return false;
    bool drew = false;
    for (const auto& go : rt.world().Objects()) {
        if (go->destroyed() || !go->activeInHierarchy() || !OnCanvas(*go)) continue;
        int variant = -1;
        const ModelAsset* model = ModelOf(*go, variant);
        if (!model) continue;
        const ModelPose* pose = animator_.Pose(*go, *model, now);
        // From the side, swaying slowly so that the light runs over its skin, as large as the
        // stand holds it whichever way it turns.
        gl_.BeginInset({x, y, w, h});
        glm::vec3 centre = (model->boundsMin + model->boundsMax) * 0.5f;
        glm::vec3 size = model->boundsMax - model->boundsMin;
        float r = std::max(glm::length(size) * 0.5f, 0.05f);
        // Near enough that its length fills the stand's width and its height the stand's height,
        // whichever holds it first.
        const float tanV = std::tan(glm::radians(35.0f) / 2), tanH = tanV * w / h;
        float away = 1.15f * std::max(0.5f * std::max(size.x, size.z) / tanH, 0.5f * size.y / tanV) +
                     0.5f * std::min(size.x, size.z);
        away = std::max(away, r * 0.6f);
        glm::vec3 eye(0, away * 0.15f, -away);
        glm::mat4 view = glm::lookAtLH(eye, glm::vec3(0), glm::vec3(0, 1, 0));
        glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(35.0f), w / std::max(h, 1.0f), r * 0.02f, r * 10);
        renderer_.Begin(view, proj, eye, light);
        float yaw = glm::radians(90.0f + 25.0f * float(std::sin(now * 0.8)));
        glm::mat4 m =
            glm::rotate(glm::mat4(1), yaw, glm::vec3(0, 1, 0)) * glm::translate(glm::mat4(1), -centre);
        renderer_.Draw(*model, m, pose, variant);
        Note(*model, variant, proj * view, m, x, y, w, h);
        gl_.EndInset();
        ++drawn_;
        drew = true;
    }
    return drew;
}

void ModelPass::Heard(std::string_view clip) {
    PlayerCharacter* player = player_.get();
    if (!player) return;
    Weapon* weapon = nullptr;
    if (auto* wm = player->gameObject().GetComponent<WeaponManager>()) weapon = wm->current();
    if (!weapon || weapon->fireSound.name != clip) return;
    held_.Fired(Time::time());
    Vec3 point;
    if (GameObject* hit = Weapon::AimedObject(*player, weapon->range, &point)) {
        bool flesh = hit->CompareTag("Flesh") || hit->CompareTag("HitBox");
        effects_.Impact(G(point), eye_ - G(point), flesh);
    }
}

}  // namespace ws::desktop
