/*
 * Turns the scene's game objects into mesh draws for one frame. WorldLook::Of takes sky, fog and
 * light from an enabled Environment; Draw hands the look and the camera to the renderer, draws the
 * weapon in hand, then walks the world's objects, offering each to the model pass before
 * DrawObject falls back on plain meshes. The depth layer and sorting calls bracket these steps, so
 * their order matters.
 */
#include "desktop/WorldPass.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Runtime.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/Environment.h"
#include "platform/Renderer.h"
#include "platform/SquadKit.h"

namespace ws::desktop {

namespace {

glm::vec3 G(Vec3 v) { return {v.x, v.y, v.z}; }
// The hex digits are red, green, blue from the top byte down: 0x9fb07a has red 0x9f = 159, which
// becomes 159 / 255 = 0.62. Alpha is 1 throughout.
Color Rgb(int hex) {
    return {float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f,
            1};
}

// Multiplies the local scales up the parent chain, axis by axis: a child at 0.5 under a parent at
// 2 ends at 1. The parents' rotations play no part in the product.
glm::vec3 WorldScale(const GameObject& go) {
    glm::vec3 s(1);
    for (const GameObject* g = &go; g; g = g->parent()) s *= G(g->transform().localScale());
    return s;
}

glm::mat4 ObjectMatrix(const GameObject& go) {
    const Transform& t = go.transform();
    Quat q = t.rotation();
    // Applied from right to left: scale, then rotation, then translation, so the object turns
    // about its own origin. The glm quaternion takes w first.
    return glm::translate(glm::mat4(1), G(t.position())) * glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)) *
           glm::scale(glm::mat4(1), WorldScale(go));
}

Color KindColor(const GameObject& go, const WorldLook& look) {
    // A colour that parses on the object's own renderer wins over the tags and names below; a
    // missing renderer or an unreadable colour goes on to them.
    if (const Renderer* r = go.GetComponent<Renderer>())
        if (auto c = Color::Parse(r->color)) return *c;
    const GameObject* top = &go;
    while (top->parent()) top = top->parent();
    // Zombies: grey-green skin, torn brown shirt, dark trousers; soldiers: skin over olive drab.
    if (go.CompareTag("Flesh"))
        return go.name() == "Head" ? Rgb(0x9fb07a) : go.name() == "Legs" ? Rgb(0x3b4a6b) : Rgb(0x7a5d4a);
    if (go.CompareTag("HitBox")) return go.name() == "Head" ? Rgb(0xc9a27e) : Rgb(0x5b6236);
    if (top->name() == "Ground" || go.name() == "Ground") return look.ground;
    return Rgb(0x8a8d91);
}

}  // namespace

WorldLook WorldLook::Of(engine::Runtime& rt) {
    WorldLook l;
    const Environment* env = nullptr;
    for (Component* c : rt.world().AllComponents())
        if (auto* e = dynamic_cast<const Environment*>(c); e && e->isActiveAndEnabled()) {
            env = e;
            break;
        }
    if (!env) return l;
    // A colour that cannot be parsed keeps the default already in the look, so one bad value in
    // the scene data does not spoil the others.
    auto colour = [](const std::string& hex, Color fallback) { return Color::Parse(hex).value_or(fallback); };
    l.sky = colour(env->skyColor, l.sky);
    l.lighting.fog = colour(env->fogColor, l.lighting.fog);
    l.lighting.fogStart = env->fogStart;
    // The end stays at least 1 beyond the start, so the fog's range is not zero or negative: a
    // start of 50 with an end of 30 gives an end of 51.
    l.lighting.fogEnd = std::max(env->fogEnd, env->fogStart + 1);
    l.lighting.sunDirection = G(env->sunDirection);
    l.lighting.sun = colour(env->sunColor, l.lighting.sun);
    l.lighting.ambient = colour(env->ambientColor, l.lighting.ambient);
    return l;
}

namespace {
// Looks up through the parents, so a limb or a rifle that hangs under an enemy counts as part of
// him.
bool OfAnEnemy(const GameObject& go) {
    for (const GameObject* g = &go; g; g = g->parent())
        if (g->GetComponent<EnemyCharacter>() || g->GetComponent<SoldierHealth>()) return true;
    return false;
}
}  // namespace

void WorldPass::Draw(engine::Runtime& rt, const FrameView& frame) {
    drawn_ = culled_ = 0;
    // The counts are already back at zero here, so a scene without a view reports nothing drawn or
    // culled, and the renderer's state stays untouched.
    if (!frame.view) return;
    GameObject* camera = frame.camera;
    const GameObject* body = frame.body;
    const CameraView& cam = *frame.view;
    const WorldLook& look = frame.look;
    r_.SetLighting(look.lighting);
    r_.SetCamera(cam.view, cam.projection, cam.eye);
    if (models_) models_->Begin(cam, look.lighting, const_cast<GameObject*>(body));
    // The gun in hand first, in front of everything: the world's pixels behind it are not shaded.
    r_.SetDepthLayer(GlRenderer::DepthLayer::Held);
    DrawHeldWeapon(*camera, cam);
    r_.SetDepthLayer(GlRenderer::DepthLayer::World);
    r_.BeginSorted();
    for (const auto& go : rt.world().Objects()) {
        if (go->destroyed() || go.get() == body || !go->activeInHierarchy()) continue;
        const GameObject* top = go.get();
        while (top->parent()) top = top->parent();
        // Everything whose root is the player's body is left out of the walk; the weapon in hand
        // has had its own draw above.
        if (top == body) continue;
        if (hideEnemies_ && OfAnEnemy(*go)) continue;
        // An object inside a model is skipped as well as one drawn as a model, so its colliders do
        // not appear on top of the model. Both kinds add to the drawn count.
        if (models_ && (models_->Draw(*go, cam) || models_->InsideModel(*go))) {
            ++drawn_;
            continue;
        }
        DrawObject(*go, cam, look);
    }
    // Opaque things nearest first, so hidden pixels are not shaded; see-through ones after them.
    r_.EndSorted();
    if (models_) models_->End(frame.width, frame.height);
    r_.SetDepthLayer(GlRenderer::DepthLayer::Whole);
}

void WorldPass::DrawObject(GameObject& go, const CameraView& cam, const WorldLook& look) {
    glm::mat4 m = ObjectMatrix(go);
    glm::vec3 s = WorldScale(go);
    float maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    auto draw = [&](const Mesh& mesh, const glm::mat4& local, Color c) {
        glm::mat4 full = m * local;
        glm::vec3 centre(full[3]);
        // The radius takes the largest scale on any axis, from the object and from the local
        // matrix, so the sphere errs on the large side: a bound of 1, an object scale of 2 and a
        // longest local axis of 3 give 6. A tighter value could cull a stretched mesh that is
        // still partly in view.
        float r = mesh.bound() * maxScale *
                  std::max({glm::length(glm::vec3(local[0])), glm::length(glm::vec3(local[1])),
                            glm::length(glm::vec3(local[2]))});
        if (!cam.SphereVisible(centre, r)) {
            ++culled_;
            return;
        }
        ++drawn_;
        r_.DrawMesh(mesh, full, c, {glm::distance(centre, cam.eye), r});
    };
    const Renderer* renderer = go.GetComponent<Renderer>();
    Color colour = KindColor(go, look);
    // A model that is found replaces all the object's colliders; a null one falls through to them.
    if (renderer && renderer->isActiveAndEnabled())
        if (const Mesh* model = meshes_.Model(renderer->model, renderer->variant)) {
            draw(*model, glm::mat4(1), colour);
            return;
        }
    for (Component* c : go.components()) {
        auto* col = dynamic_cast<Collider*>(c);
        if (!col || col->isTrigger || !col->enabled()) continue;
        glm::mat4 at = glm::translate(glm::mat4(1), G(col->center));
        // Box and sphere are shared meshes scaled to size, the sphere by its diameter, so a radius
        // of 0.5 leaves it unscaled. The capsule's mesh is asked for by radius and height instead,
        // because uneven scaling would flatten or stretch its round ends.
        if (auto* b = dynamic_cast<BoxCollider*>(col))
            draw(meshes_.box(), glm::scale(at, G(b->size)), colour);
        else if (auto* sp = dynamic_cast<SphereCollider*>(col))
            draw(meshes_.sphere(), glm::scale(at, glm::vec3(sp->radius * 2)), colour);
        else if (auto* cap = dynamic_cast<CapsuleCollider*>(col))
            draw(meshes_.Capsule(cap->radius, cap->height), at, colour);
    }
}

void WorldPass::DrawHeldWeapon(GameObject& camera, const CameraView&) {
    Weapon* weapon = nullptr;
    // A manager without a current weapon does not end the climb; the search goes on to the
    // parents.
    for (const GameObject* g = &camera; g && !weapon; g = g->parent())
        if (auto* wm = g->GetComponent<WeaponManager>()) weapon = wm->current();
    if (!weapon || !weapon->gameObject().activeInHierarchy()) return;
    if (models_)
        for (const GameObject* g = &camera; g; g = g->parent())
            if (const auto* player = g->GetComponent<PlayerCharacter>()) {
                // When the model pass declines, the code below draws the weapon's own mesh or,
                // failing that, three boxes.
                if (models_->DrawHeld(ObjectMatrix(camera), *weapon, *player)) return;
                break;
            }
    const Renderer* renderer = weapon->gameObject().GetComponent<Renderer>();
    const Mesh* model = renderer ? meshes_.Model(renderer->model, renderer->variant) : nullptr;
    // In the camera's space: low on the right, pointing ahead.
    glm::mat4 camM = ObjectMatrix(camera);
    glm::mat4 hold = glm::translate(glm::mat4(1), glm::vec3(0.2f, -0.2f, 0.7f));
    const Color metal = Rgb(0x50555c), grip = Rgb(0x5a4632);
    if (model) {
        r_.DrawMesh(*model, camM * hold, metal);
        return;
    }
    r_.DrawMesh(meshes_.box(), camM * glm::scale(hold, glm::vec3(0.06f, 0.08f, 0.42f)), metal);
    r_.DrawMesh(
        meshes_.box(),
        camM * glm::scale(glm::translate(hold, glm::vec3(0, -0.09f, -0.12f)), glm::vec3(0.05f, 0.14f, 0.07f)),
        grip);
    // The barrel is centred 0.32 ahead of the hold point and 0.25 long, so it starts at 0.195,
    // just inside the body's front face at 0.21, and leaves no gap.
    r_.DrawMesh(
        meshes_.box(),
        camM * glm::scale(glm::translate(hold, glm::vec3(0, 0.01f, 0.32f)), glm::vec3(0.03f, 0.03f, 0.25f)),
        metal);
}

}  // namespace ws::desktop
