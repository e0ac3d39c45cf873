#pragma once
// Which clip each drawn model plays, read from the kits' state every frame, and the blended pose
// that comes of it: a zombie or a soldier walks or runs as fast as it moves, attacks when it
// fights, flinches when its health drops and falls when it dies; a model with a clip of its own
// ("spin", "blink", "pulse", "idle") loops it. A change of clip blends over a fifth of a second
// instead of snapping. Game time drives it, so a paused game stands still.
#include <string>
#include <unordered_map>

#include "desktop/ModelAsset.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace ws::desktop {

class ModelAnimator {
public:
    static constexpr float kBlend = 0.2f;

    // Where the player stands this frame (zombies strike when close).
    void BeginFrame(Vec3 player) { player_ = player; }
    // The pose of `go`'s model this frame; null when the model has nothing to play.
    const ModelPose* Pose(const GameObject& go, const ModelAsset& model, double now);
    // Forgets the objects not drawn since the last call.
    void EndFrame();

    // The clip `go` plays now ("" when none); for tests and the developer overlay.
    std::string ClipOf(const GameObject& go) const;

private:
    struct State {
        const ModelAsset* model = nullptr;
        std::string clip, prev;
        double started = 0, prevStarted = 0, changed = -1;
        Vec3 lastPos;
        double lastTime = -1;
        float speed = 0;
        float health = -1;
        double flinchUntil = -1;
        bool seen = false;
        ModelPose pose;
    };
    std::string Choose(const GameObject& go, const ModelAsset& model, State& s, double now);
    std::unordered_map<uint64_t, State> states_;
    Vec3 player_;
};

}  // namespace ws::desktop
