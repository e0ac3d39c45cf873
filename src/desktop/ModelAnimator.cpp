/*
 * Chooses a clip for each drawn object and samples it into a pose that is kept, with the object's
 * speed and health, from frame to frame. Pose measures the speed, asks Choose for the clip and
 * blends away from the previous one; EndFrame drops the objects not posed since its last call.
 * BeginFrame has to come first, because Choose compares a zombie's distance with the player
 * position it stores.
 */
#include "desktop/ModelAnimator.h"

#include <algorithm>

#include "platform/CharacterKit.h"
#include "platform/SquadKit.h"

namespace ws::desktop {

namespace {

uint64_t Key(const GameObject& go) { return (uint64_t(go.id().index) << 32) | go.id().generation; }

// These two play once and then hold their last key.
bool Loops(const std::string& clip) { return clip != "fall" && clip != "flinch"; }

}  // namespace

std::string ModelAnimator::Choose(const GameObject& go, const ModelAsset& model, State& s, double now) {
    auto has = [&](const char* c) { return model.FindClip(c) != nullptr; };
    const auto* zombie = go.GetComponent<EnemyCharacter>();
    const auto* soldier = go.GetComponent<SoldierHealth>();
    if (zombie || soldier) {
        bool alive = zombie ? zombie->alive() : soldier->alive();
        float health = zombie ? zombie->hitPoints : soldier->health;
        // Health starts at -1, so the first sight of an object never counts as a hit. Another hit
        // during a flinch extends it.
        if (s.health >= 0 && health < s.health && alive) s.flinchUntil = now + 0.35;
        s.health = health;
        // From here the order of the tests is the priority, and a clip the model lacks is passed
        // over.
        if (!alive && has("fall")) return "fall";
        if (now < s.flinchUntil && has("flinch")) return "flinch";
        bool fighting = false;
        if (soldier) {
            const auto* ai = go.GetComponent<SoldierAI>();
            fighting = ai && ai->engaging && s.speed < 0.3f;
        } else if (const auto* brain = go.GetComponent<EnemyBehaviour>()) {
            Vec3 d = player_ - go.transform().position();
            d.y = 0;
            fighting = d.Length() < brain->attackRange + 0.4f;
        }
        if (fighting && has("attack")) return "attack";
        if (s.speed > 2.6f && has("run")) return "run";
        if (s.speed > 0.15f && has("walk")) return "walk";
        return has("idle") ? "idle" : "";
    }
    for (const char* c : {"spin", "blink", "pulse", "idle"})
        if (has(c)) return c;
    return "";
}

// The result points into the stored state: the next Pose for the same object overwrites it, and
// EndFrame may erase it.
const ModelPose* ModelAnimator::Pose(const GameObject& go, const ModelAsset& model, double now) {
    if (model.clips.empty()) return nullptr;
    State& s = states_[Key(go)];
    if (s.model != &model) {
        s = State();
        s.model = &model;
    }
    s.seen = true;
    Vec3 pos = go.transform().position();
    if (s.lastTime >= 0 && now > s.lastTime) {
        Vec3 d = pos - s.lastPos;
        d.y = 0;
        // Smoothed, so one short frame does not flick between walking and standing.
        s.speed += (d.Length() / float(now - s.lastTime) - s.speed) * 0.3f;
    }
    // A second call at the same time changes neither speed nor position, so an object may be posed
    // more than once a frame.
    if (now != s.lastTime) {
        s.lastPos = pos;
        s.lastTime = now;
    }
    std::string clip = Choose(go, model, s, now);
    if (clip != s.clip) {
        s.prev = s.clip;
        s.prevStarted = s.started;
        s.clip = clip;
        s.started = now;
        s.changed = now;
    }
    s.pose = model.RestPose();
    // Halfway through kBlend, 0.1 s after the change, w is 0.5: the old clip is laid down in full
    // and the new one mixed half over it.
    float w = s.changed < 0 ? 1.0f : std::clamp(float(now - s.changed) / kBlend, 0.0f, 1.0f);
    if (w < 1)
        if (const ModelClip* prev = model.FindClip(s.prev))
            model.Sample(*prev, float(now - s.prevStarted), Loops(s.prev), 1, s.pose);
    if (const ModelClip* cur = model.FindClip(s.clip))
        model.Sample(*cur, float(now - s.started), Loops(s.clip), w, s.pose);
    return &s.pose;
}

void ModelAnimator::EndFrame() {
    for (auto it = states_.begin(); it != states_.end();) {
        if (!it->second.seen) {
            it = states_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

std::string ModelAnimator::ClipOf(const GameObject& go) const {
    auto it = states_.find(Key(go));
    return it == states_.end() ? std::string() : it->second.clip;
}

}  // namespace ws::desktop
