/*
 * Keeps a list of short-lived particles and one hurt level, which the game's events add to and
 * Update wears down. Drawing only reads them, in separate passes for the world, the gun in hand
 * and the screen. The random numbers start from a fixed seed.
 */
#include "desktop/Effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "desktop/GlRenderer.h"

namespace ws::desktop {

float Effects::Random(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

void Effects::MuzzleFlash(glm::vec3 at) {
    // Two still glows at one point: a wide orange one, and a small pale core that outlasts it by
    // 0.02 seconds.
    particles_.push_back({at, glm::vec3(0), 0.22f, 0.06f, 0, glm::vec4(1.0f, 0.8f, 0.35f, 1.6f), 0, true});
    particles_.push_back({at, glm::vec3(0), 0.1f, 0.08f, 0, glm::vec4(1.0f, 1.0f, 0.8f, 1.0f), 0, true});
}

void Effects::Impact(glm::vec3 at, glm::vec3 back, bool flesh) {
    // Normalizing a zero vector would give NaN positions, so a hit without a direction sprays
    // straight up.
    back = glm::length(back) > 0 ? glm::normalize(back) : glm::vec3(0, 1, 0);
    int n = flesh ? 10 : 12;
    for (int i = 0; i < n; ++i) {
        glm::vec3 spread(Random(-1, 1), Random(-0.5f, 1), Random(-1, 1));
        if (flesh)
            particles_.push_back({at, (back + spread * 0.8f) * Random(0.8f, 2.2f), Random(0.05f, 0.1f),
                                  Random(0.3f, 0.5f), 0, glm::vec4(0.55f, 0.02f, 0.02f, 1.2f), 6});
        else
            particles_.push_back({at, (back + spread * 0.6f) * Random(2.0f, 5.0f), Random(0.03f, 0.06f),
                                  Random(0.15f, 0.3f), 0, glm::vec4(1.0f, 0.7f, 0.25f, 1.5f), 9});
    }
    // A puff of dust or a spray of blood at the point itself.
    particles_.push_back({at + back * 0.05f, back * 0.3f, flesh ? 0.25f : 0.3f, 0.25f, 0,
                          flesh ? glm::vec4(0.5f, 0.0f, 0.0f, 0.9f) : glm::vec4(0.5f, 0.45f, 0.4f, 0.5f), 0});
}

void Effects::Hurt(float amount, float maximum) {
    if (amount <= 0 || maximum <= 0) return;
    // The fixed 0.35 makes even a scratch visible. Losing 10 of 100 adds 0.55, so a second such
    // hit at once reaches the cap of 1.
    hurt_ = std::min(1.0f, hurt_ + 0.35f + 2.0f * amount / maximum);
}

void Effects::Update(float dt) {
    // With no time passing, as in a pause, everything stands still.
    if (dt <= 0) return;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= p.gravity * dt;
        p.position += p.velocity * dt;
    }
    // Removing what has reached its life keeps the fade in Draw above 0.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.life; }),
                     particles_.end());
    // A full flash is gone in about 0.56 seconds.
    hurt_ = std::max(0.0f, hurt_ - dt * 1.8f);
}

void Effects::Draw(ModelRenderer& r, bool held) const {
    std::vector<ModelRenderer::Particle> out;
    for (const auto& p : particles_) {
        if (p.held != held) continue;
        // Halfway through its life a particle has half its alpha but still 0.8 of its size.
        float fade = 1 - p.age / p.life;
        out.push_back(
            {p.position, p.size * (0.6f + 0.4f * fade), glm::vec4(glm::vec3(p.color), p.color.a * fade)});
    }
    r.DrawParticles(out);
}

void Effects::DrawScreen(GlRenderer& r, float width, float height) const {
    if (hurt_ <= 0) return;
    if (!vignette_) {
        // A red vignette: clear in the middle, rising smoothly to the edges along the screen's
        // shape; stretched with linear filtering so no steps show.
        const int n = 128;
        // The texture stays white and only its alpha varies; the red comes from the quad's color.
        std::vector<uint8_t> px(size_t(n) * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float u = std::abs((x + 0.5f) / n * 2 - 1), v = std::abs((y + 0.5f) / n * 2 - 1);
                // The sixth powers give a rounded rectangle instead of a circle. Up to 0.62 it is
                // clear; the middle of an edge, with d near 1, gets an alpha of about 253, and the
                // corners 255.
                float d = std::pow(std::pow(u, 6.0f) + std::pow(v, 6.0f), 1 / 6.0f);
                float t = std::clamp((d - 0.62f) / 0.4f, 0.0f, 1.0f);
                px[(size_t(y) * n + x) * 4 + 3] = uint8_t(std::lround(255 * t * t * (3 - 2 * t)));
            }
        vignette_ = r.MakeTexture(n, n, px.data(), true);
    }
    r.Quad({0, 0, width, height}, Color{0.75f, 0.02f, 0.02f, hurt_ * 0.6f}, QuadStyle::Fill, 0, vignette_);
}

}  // namespace ws::desktop
