#pragma once
// The short-lived things a fight leaves: muzzle flashes, sparks where a bullet strikes something
// hard, blood where it strikes flesh, and the red flash at the screen's edge when the player is
// hurt. Presentation only: nothing here touches the game.
#include <glm/glm.hpp>
#include <random>
#include <vector>

#include "desktop/ModelRenderer.h"

namespace ws::desktop {

class GlRenderer;

class Effects {
public:
    void MuzzleFlash(glm::vec3 at);
    // `back`: the way back toward the shooter.
    void Impact(glm::vec3 at, glm::vec3 back, bool flesh);
    // The player lost `amount` of `maximum` health.
    void Hurt(float amount, float maximum);

    void Update(float dt);
    // The sparks and blood out in the world, and then, over the gun in hand, its flash.
    void DrawWorld(ModelRenderer& r) const { Draw(r, false); }
    void DrawHeld(ModelRenderer& r) const { Draw(r, true); }
    void DrawScreen(GlRenderer& r, float width, float height) const;

    int live() const { return int(particles_.size()); }
    float hurt() const { return hurt_; }

private:
    struct Particle {
        glm::vec3 position, velocity;
        float size, life, age;
        glm::vec4 color;
        float gravity;
        bool held = false;  // the muzzle flash, drawn with the gun over the world
    };
    void Draw(ModelRenderer& r, bool held) const;
    std::vector<Particle> particles_;
    float hurt_ = 0;              // 0..1, fades
    mutable TextureId vignette_;  // the hurt flash's picture, made when first shown
    std::minstd_rand rng_{7};
    float Random(float lo, float hi);
};

}  // namespace ws::desktop
